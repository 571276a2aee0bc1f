// The platform's database error.
#pragma once

#include <string>

#include "platform/classes/Component.h"
#include "platform/sysutils/Exception.h"

class EDatabaseError : public Exception {
 public:
  using Exception::Exception;
};

// Raises EDatabaseError. With a component that has a name the text is "%s: %s" (the name,
// then the message); otherwise the message alone.
[[noreturn]] void DatabaseError(const std::string& message, const TComponent* component = nullptr);
