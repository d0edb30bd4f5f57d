#include "transfer/transfer_user.h"

#include "validate/validation.h"

namespace kvx {
namespace {

TransferUser* g_user = nullptr;
ValidationHook g_validation = nullptr;
ProgrammerIdentitySource g_identity = nullptr;

}  // namespace

TransferUser* CurrentTransferUser() { return g_user; }
void SetTransferUser(TransferUser* user) { g_user = user; }

void SetValidationHook(ValidationHook hook) { g_validation = hook; }
bool RunDownloadValidation() {
  return g_validation ? g_validation(false) : ValidateCustomerData() == 1;
}

void SetProgrammerIdentitySource(ProgrammerIdentitySource source) { g_identity = source; }
std::string ProgrammerIdentity() {
  std::string identity = g_identity ? g_identity() : std::string();
  identity.resize(12, ' ');
  return identity;
}

}  // namespace kvx
