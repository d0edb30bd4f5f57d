// A script that types as the screens ask, on the in-memory terminal: each
// time the terminal's input runs dry its screen is kept in `seen` and the
// next step types what it wants; with no step left the dry script gives Esc.
//   steps_.push_back([](ui::ScriptedBackend& t) { t.Key(key::kPageDown); });
//   test::RunScript(term_, steps_, seen_, [] { RunScreenEditor(ScreenTable); });
#pragma once
#include <functional>
#include <vector>

#include "ui/cell_grid.h"
#include "ui/scripted_backend.h"

namespace kvx::test {

using ScriptStep = std::function<void(ui::ScriptedBackend&)>;

inline void RunScript(ui::ScriptedBackend& term, const std::vector<ScriptStep>& steps, std::vector<ui::CellGrid>& seen,
                      const std::function<void()>& run) {
  std::size_t next = 0;
  term.OnEmpty([&steps, &seen, next](ui::ScriptedBackend& t) mutable {
    seen.push_back(t.screen());
    if (next < steps.size()) steps[next++](t);
  });
  run();
  term.OnEmpty(nullptr);
}

}  // namespace kvx::test
