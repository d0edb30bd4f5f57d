// What the service log records of an alignment: the alignment values the
// radio took, as the parameters of its radio information block that differ
// between two moments, with their old and new values.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "servicelog/service_log.h"

namespace kvx {

// "P" or "P.I1" with the values as kvx40-cli get shows numbers (decimal),
// texts (quoted) and byte strings (0x hex).
std::vector<servicelog::ParameterChange> RadioInformationChanges(std::span<const std::uint8_t> before,
                                                                 std::span<const std::uint8_t> after);

// The run's radio information block now, to compare with later.
std::vector<std::uint8_t> RadioInformationNow();

// Notes every change since `before` into the operation under way.
void NoteRadioInformationChanges(std::span<const std::uint8_t> before);

}  // namespace kvx
