#include "app/AccountInstance.h"

#include <cstdio>

#include "base/ThreadManager.h"
#include "forms/BasicForm.h"

bool AccountInstance::Claim(const std::u16string& data_folder, int* exit_code) {
  *exit_code = 0;
  platform::InstanceLock::Outcome outcome;
  lock_ = platform::InstanceLock::Acquire(data_folder, &outcome);
  switch (outcome) {
    case platform::InstanceLock::Outcome::kRaisedOther:
      std::fputs("kestrune: this account is running already; its windows were brought to the front\n", stdout);
      return false;
    case platform::InstanceLock::Outcome::kHeldSilent:
      // A second engine on the folder would spoil the first one's data.
      std::fputs("kestrune: this account is running already but does not answer; not starting it twice\n", stderr);
      *exit_code = 1;
      return false;
    case platform::InstanceLock::Outcome::kFailed:
      // Better a client than none: the engine tells in its log what it
      // cannot do with the folder.
      std::fputs("kestrune: cannot tell whether this account runs already; starting anyway\n", stderr);
      return true;
    case platform::InstanceLock::Outcome::kAcquired:
      break;
  }
  // The socket's requests arrive on the main loop, which the UI thread runs;
  // posting keeps them in order with the windows' own tasks.
  lock_->Listen([] { base::ThreadManager::PostTask(base::kThreadUI, [] { dor_eved::BasicForm::RaiseOpenWindows(); }); });
  return true;
}
