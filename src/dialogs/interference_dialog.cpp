#include "dialogs/interference_dialog.h"

#include "dialogs/dialogs.h"
#include "text/text_table.h"
#include "ui/input.h"

namespace kvx {
namespace {

constexpr int kNoticeMode = 4;
constexpr int kReportMinimumWidth = 30;
constexpr int kOfferRow = 8;
constexpr int kQuestionRow = 15;  // below the offer, which stays in view

}  // namespace

bool ShowInterferenceReport(const ReferenceInterferenceCheck& check) {
  const InterferenceReport report = ReportInterference(check, GetMessage(TextMHz));
  if (report.result != ResultOk) {
    ShowMessage(MessageOf(report.result));
    return false;
  }
  int width = kReportMinimumWidth;
  const BoxHandle list = ShowTextBox(
      report.first_ten ? TextInterferenceReportFirstTen : TextInterferenceReport, TextPressAnyKey,
      NoText, false, 0, 0, kNoticeMode, width, report.in_use.tcxo, report.in_use.lo,
      report.frequency_list);
  ui::WaitAnyKey();
  CloseBox(list);
  if (!report.alternative) return false;

  int offer_width = 0;
  const BoxHandle offer =
      ShowTextBox(TextNewReferenceOffer, NoText, NoText, false, kOfferRow, 0, kNoticeMode,
                  offer_width, report.alternative->tcxo, report.alternative->lo);
  const bool accepted = AskYesNo(TextSetNewReferenceQuestion, kQuestionRow, kNoticeMode);
  CloseBox(offer);
  return accepted;
}

std::optional<std::uint8_t> AskAlternativeReference(const ReferenceInterferenceCheck& check) {
  if (!check.interference.found) return std::nullopt;
  if (!ShowInterferenceReport(check) || !check.alternative) return std::nullopt;
  return check.alternative;
}

}  // namespace kvx
