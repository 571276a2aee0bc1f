/*
 * Raises database errors with an optional component name in front, and turns field types into the
 * names used in messages.
 */
#include "platform/db/DatabaseError.h"

#include "platform/db/DbTypes.h"

void DatabaseError(const std::string& message, const TComponent* component) {
  if (component && !component->Name().empty())
    throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}

const char* FieldTypeName(TFieldType type) {
  switch (type) {
    case ftString:
      return "String";
    case ftSmallint:
      return "SmallInt";
    case ftInteger:
      return "Integer";
    case ftWord:
      return "Word";
    case ftBoolean:
      return "Boolean";
    case ftFloat:
      return "Float";
    case ftUnknown:
      // Values outside the enumeration also leave the switch and give "Unknown".
      break;
  }
  return "Unknown";
}
