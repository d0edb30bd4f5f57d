#include "transfer/transfer_state.h"

#include "custdata/parameter_catalogue.h"
#include "servicelog/service_log.h"

namespace kvx {
namespace {

struct State {
  TransferKind kind = TransferKind::kCustomerDataUpload;
  std::string file_name;
  bool full_edit = false;
  bool from_radio = false;
  SoftwarePartNumber part_number;
  std::string download_note;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

TransferKind CurrentTransferKind() { return TheState().kind; }
void SetTransferKind(TransferKind kind) { TheState().kind = kind; }

const std::string& TransferFileName() { return TheState().file_name; }
void SetTransferFileName(std::string_view name) {
  TheState().file_name.assign(name);
}

bool FullEditAllowed() { return TheState().full_edit; }
void SetFullEditAllowed(bool allowed) { TheState().full_edit = allowed; }

bool DataFromRadio() { return TheState().from_radio; }
void SetDataFromRadio(bool from_radio) { TheState().from_radio = from_radio; }

const std::string& RadioDownloadNote() { return TheState().download_note; }
void SetRadioDownloadNote(std::string note) { TheState().download_note = std::move(note); }
void ForgetRadioDownloadNote() { TheState().download_note.clear(); }

const SoftwarePartNumber& RadioSoftwarePartNumber() { return TheState().part_number; }
void SetRadioSoftwarePartNumber(std::string_view text) {
  TheState().part_number = {true, std::string(text.substr(0, kSoftwarePartNumberMax))};
  servicelog::NoteSoftwarePart(TheState().part_number.text);
}
void ClearRadioSoftwarePartNumber() { TheState().part_number = {}; }

void NoteCustomerDataFileLoaded() {
  SetDataFromRadio(false);
  ClearRadioSoftwarePartNumber();
  SetFullEditAllowed(DescriptorTablePresent());
}

}  // namespace kvx
