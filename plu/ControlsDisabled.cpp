#include "plu/ControlsDisabled.h"

#include "platform/db/DataSet.h"

// The guard exists only once the controls are disabled, so it never enables what it did not
// disable.
TControlsDisabled::TControlsDisabled(TDataSet& dataSet)
    : FDataSet(dataSet), FGuard(Disable(dataSet)) {}

TControlsDisabled::TEnableQuietly TControlsDisabled::Disable(TDataSet& dataSet) {
  dataSet.DisableControls();
  return TEnableQuietly{&dataSet};
}

void TControlsDisabled::Enable() {
  FGuard.Dismiss();
  FDataSet.EnableControls();
}

void TControlsDisabled::TEnableQuietly::operator()() const {
  try {
    DataSet->EnableControls();
  } catch (const std::exception& e) {
    HandleApplicationException(e);
  }
}
