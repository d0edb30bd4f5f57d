// Help topics of error codes: F1 inside the message box of such a code
// shows the paired topic.
#pragma once
#include <array>

#include "platform/result.h"
#include "text/message_file.h"

namespace kvx {

struct ErrorHelpPair {
  Result code;
  HelpTopic topic;
};

// Searched in order; the pair with code 0 ends the table.
inline constexpr std::array<ErrorHelpPair, 94> kErrorHelpTable{{
    {0x80CC, 9},   {0x80DF, 361}, {0x80F4, 49},  {0x80F3, 50},  {0x80F2, 339}, {0x80FA, 340},
    {0x80F9, 341}, {0x80F8, 342}, {0x80F6, 343}, {0x8166, 97},  {0x8170, 146}, {0x80A4, 166},
    {0x8168, 167}, {0x816F, 168}, {0x80A3, 169}, {0x806C, 234}, {0x809E, 235}, {0x8082, 236},
    {0x80A0, 238}, {0x80A1, 237}, {0x80A2, 240}, {0x80A7, 288}, {0x80A5, 289}, {0x80A9, 290},
    {0x80A6, 298}, {0x80AA, 299}, {0x80A8, 238}, {0x80AC, 300}, {0x80AB, 303}, {0x80AD, 304},
    {0x8136, 317}, {0x8163, 316}, {0x8169, 147}, {0x80FC, 241}, {0x8176, 479}, {0x80FE, 244},
    {0x80FD, 245}, {0x80FF, 246}, {0x8100, 247}, {0x8104, 322}, {0x8105, 249}, {0x8106, 250},
    {0x8109, 250}, {0x810B, 252}, {0x810A, 251}, {0x810C, 251}, {0x813D, 253}, {0x813E, 358},
    {0x812C, 254}, {0x812A, 255}, {0x812B, 256}, {0x8129, 258}, {0x812D, 278}, {0x812E, 259},
    {0x8130, 260}, {0x812F, 356}, {0x810D, 204}, {0x8110, 261}, {0x8112, 262}, {0x810E, 262},
    {0x8113, 263}, {0x8116, 323}, {0x8114, 331}, {0x8115, 324}, {0x8118, 264}, {0x8119, 320},
    {0x8117, 119}, {0x811A, 266}, {0x811B, 333}, {0x8180, 333}, {0x811F, 268}, {0x811D, 269},
    {0x811C, 270}, {0x8120, 271}, {0x811E, 355}, {0x8121, 272}, {0x8123, 273}, {0x8124, 274},
    {0x8125, 275}, {0x8126, 274}, {0x8127, 338}, {0x8128, 318}, {0x8132, 121}, {0x8131, 276},
    {0x8134, 319}, {0x8133, 267}, {0x8135, 354}, {0x80EA, 265}, {0x8103, 248}, {0x8137, 277},
    {0x8138, 335}, {0x80E7, 353}, {0x8177, 484}, {0, NoHelpTopic},
}};

// The topic paired with `code`, or NoHelpTopic.
constexpr HelpTopic ErrorHelpTopic(Result code) {
  for (const auto& pair : kErrorHelpTable) {
    if (pair.code == 0) break;
    if (pair.code == code) return pair.topic;
  }
  return NoHelpTopic;
}

static_assert(kErrorHelpTable.back().code == 0, "the table ends with code 0");
static_assert(ErrorHelpTopic(0x80CC) == 9 && ErrorHelpTopic(0x8177) == 484);
static_assert(ErrorHelpTopic(0) == NoHelpTopic);

}  // namespace kvx
