#pragma once

#include <memory>
#include <string>

#include "platform/InstanceLock.h"

// The one client of an account: claims the account's engine data folder for
// this process, or hands the start over to the client that already runs it.
// Main thread, before the engine starts.
class AccountInstance {
 public:
  // False when another client of the account runs: this start has nothing
  // left to do and ends with |exit_code| (0 when that client was asked to
  // show its windows, 1 when it did not answer).
  bool Claim(const std::u16string& data_folder, int* exit_code);

 private:
  std::unique_ptr<platform::InstanceLock> lock_;
};
