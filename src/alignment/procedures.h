// The procedure page sets the Alignment Menu opens.
#pragma once
#include <span>

#include <cstdint>
#include <string_view>

#include "alignment/page_set.h"
#include "alignment/readout.h"

namespace kvx {

// The transmitter pages: the VCO lock checks above and below the band, power,
// TCXO, modulation (VCO, TCXO, final, narrowband) and digital modulation.
const PageSet& TransmitterPageSet();
void RunTransmitterAlignment();

// The receiver pages: second local oscillator, quad coil, audio attenuator
// (and its 12.5 kHz page), discriminator offset, front-end filters, squelch
// thresholds (and 12.5 kHz), search thresholds.
const PageSet& ReceiverPageSet(bool narrowband);
void RunReceiverAlignment();

// The receiver set's pages and sub-step counters.
enum ReceiverPage : int {
  kReceiverSecondLo = 0,
  kReceiverQuadCoil,
  kReceiverAudio,
  kReceiverNarrowAudio,
  kReceiverDiscriminator,
  kReceiverFrontEnd,
  kReceiverSquelch,
  kReceiverNarrowSquelch,
  kReceiverSearch,
  kReceiverPageCount
};
enum ReceiverCounter : int {
  kCounterFilter = 0,       // 1..2
  kCounterFrequency = 1,    // 1..3, receive test frequency index + 1
  kCounterSquelch = 2,      // 1..4
  kCounterNarrowSquelch = 3,  // 1..4
  kCounterSearch = 4,       // 1..3
};

// Whether the radio being aligned has the 12.5 kHz pages: 25 kHz channel
// spacing and 0xEA in element 0 of parameter 352.
bool IsNarrowbandRadio(std::string_view hardware_code, std::uint8_t pa_timer_0);
bool IsNarrowbandRadio();

// Where a page key takes the receiver set from state.page (pure; the
// counters change as the rule says).
int ReceiverPageTurnFor(ui::PageDirection direction, PageSetState& state, bool narrowband);

// The Goto menu of the receiver set: the 12.5 kHz items only for a
// narrowband radio.
std::span<const GotoItem> ReceiverGotoItems(bool narrowband);

// The search threshold the space bar stores: the mean of the ring, zeros of
// places not yet written included.
std::uint8_t SearchThresholdFromRing(const SignalRing& ring);

// The level texts of the receiver pages (empty outside their range).
std::string_view GeneratorDeviationText(std::uint8_t channel_spacing);
std::string_view SquelchLevelText(int level);          // dB SINAD, 1..4
std::string_view NarrowSquelchSinadText(int level);    // 12.5 kHz, 1..4
std::string_view SearchLevelText(int level);           // uV pd, 1..3

// Waits for Escape or a page key (pushed back for the page set); other keys beep.
void WaitForPageKey();

}  // namespace kvx
