// The stack of key bars shown on the bottom screen line.
#pragma once
#include <array>
#include <optional>

#include "platform/result.h"
#include "text/text_table.h"

namespace kvx {

class KeyBarStack {
 public:
  static constexpr int kCapacity = 19;

  // The bar to draw, or nothing when frozen or full (the push is ignored).
  std::optional<MessageNumber> Push(MessageNumber bar) {
    if (frozen_ || depth_ >= kCapacity) return std::nullopt;
    bars_[depth_++] = bar;
    return bar;
  }
  // The bar to redraw, or nothing when frozen or empty. Popping the last bar
  // redraws the slot below it, which holds the bar pushed first or nothing
  // drawn yet (a blank bar).
  std::optional<MessageNumber> Pop() {
    if (frozen_ || depth_ == 0) return std::nullopt;
    --depth_;
    return Top();
  }

  // The bar shown now.
  MessageNumber Top() const { return depth_ > 0 ? bars_[depth_ - 1] : TextBlankKeyBar; }

  int depth() const { return depth_; }
  bool frozen() const { return frozen_; }
  void set_frozen(bool frozen) { frozen_ = frozen; }

 private:
  std::array<MessageNumber, kCapacity> bars_{};
  int depth_ = 0;
  bool frozen_ = false;
};

}  // namespace kvx
