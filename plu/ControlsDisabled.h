// A walk over the list with the dataset's controls disabled, so that no view repaints per
// record, and enabled again however the walk ends: by Enable on the normal path, else (an
// error unwinds) by the destructor, where a failure goes to the application's exception
// handler, as a second error must not escape a destructor.
#pragma once

#include "platform/sysutils/ScopeGuard.h"

class TDataSet;

class TControlsDisabled {
 public:
  // Disables dataSet's controls. REQUIRES: dataSet outlives this object.
  explicit TControlsDisabled(TDataSet& dataSet);
  // Enables them again on the normal path, so that a failure of the views' update is the
  // caller's error. Call at most once.
  void Enable();

 private:
  struct TEnableQuietly {
    TDataSet* DataSet;
    void operator()() const;
  };
  static TEnableQuietly Disable(TDataSet& dataSet);

  TDataSet& FDataSet;
  TScopeGuard<TEnableQuietly> FGuard;
};
