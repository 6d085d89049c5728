// The layout builder on a generated window of 1,000 controls: reading and
// building it, building and arranging it, and arranging the built tree again.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Text.h"
#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/layout/Toolkit.h"
#include "skin/layout/WindowBuilder.h"
#include "skin/window/Window.h"

namespace {

constexpr int kRows = 111;
// The total also stands as a literal 1000 in the item counts below and in main's check, so
// changing either constant means changing those as well.
constexpr int kControlsPerRow = 8;  // 1 + 111 * (1 + 8) = 1,000 controls

class BenchWindow : public ui::Window {
 public:
  BenchWindow() { SetHasSystemWindow(true); }
};

// A window of rows, each a horizontal box of labels, buttons and plain
// controls with fixed, stretch and auto widths, margins and a class.
std::string GenerateLayout() {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      "<Window size=\"800,600\" caption=\"0,0,0,32\" sizebox=\"4,4,4,4\">\n"
      "  <Class name=\"cell\" height=\"24\" margin=\"2,2,2,2\" bkcolor=\"white\"/>\n"
      "  <VBox name=\"root\" bkcolor=\"white\">\n";
  for (int row = 0; row < kRows; ++row) {
    xml += "    <HBox name=\"row" + std::to_string(row) + "\" height=\"30\" childmargin=\"4\" padding=\"2,2,2,2\">\n";
    for (int i = 0; i < kControlsPerRow; ++i) {
      // Eight controls per row give two of each kind, or 222 of each kind in the window.
      switch (i % 4) {
        case 0:
          xml += "      <Label class=\"cell\" text=\"条目 " + std::to_string(i) + "\" width=\"auto\"/>\n";
          break;
        case 1:
          xml += "      <Button class=\"cell\" width=\"60\" normalimage=\"btn.png\" text=\"OK\"/>\n";
          break;
        case 2:
          xml += "      <Control class=\"cell\"/>\n";
          break;
        default:
          // The only kind without the class. Its text consists of entities, so the reader has to
          // decode them to get <&>.
          xml += "      <Label width=\"40\" valign=\"center\" text=\"&lt;&amp;&gt;\"/>\n";
          break;
      }
    }
    xml += "    </HBox>\n";
  }
  xml += "  </VBox>\n</Window>\n";
  return xml;
}

// The toolkit started on a temporary theme holding the generated layout.
class BenchTheme {
 public:
  BenchTheme() {
    // mkdtemp overwrites the six X characters in place, so it needs a modifiable string, which
    // then holds the folder's real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "bench_layout_XXXXXX").string();
    root_ = mkdtemp(pattern.data()) ? pattern : std::string();
    std::filesystem::create_directories(root_ + "/theme");
    // Each temporary stream closes at the end of its statement, so both files are fully written
    // before Startup is called.
    std::ofstream(root_ + "/theme/global.xml") << "<Global><Font name=\"system\" size=\"12\" default=\"true\"/>"
                                                  "<TextColor name=\"white\" value=\"#FFFFFFFF\"/></Global>";
    std::ofstream(root_ + "/theme/layout.xml") << GenerateLayout();
    ui::Toolkit::Startup(platform::FromUtf8(root_ + "/"), u"theme", u"lang");
  }
  ~BenchTheme() {
    // The toolkit shuts down while its theme folder still exists; the files go afterwards.
    ui::Toolkit::Shutdown();
    std::filesystem::remove_all(root_);
  }

 private:
  std::string root_;
};

// The window is declared before the root, so the tree is destroyed first and never outlives the
// window it was built for. Both destructions fall within the timed iteration.
void BM_ReadAndBuild(benchmark::State& state) {
  for (auto _ : state) {
    BenchWindow window;
    auto root = ui::WindowBuilder().Create(u"layout.xml", &window, nullptr);
    benchmark::DoNotOptimize(root.get());
  }
  // Counts the window's 1,000 controls per iteration, so the reported rate is controls per second.
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_ReadAndBuild)->Unit(benchmark::kMillisecond);

// The same work as BM_ReadAndBuild plus a first arrangement, so the difference between the two is
// roughly the cost of arranging a new tree.
void BM_BuildAndArrange(benchmark::State& state) {
  for (auto _ : state) {
    BenchWindow window;
    auto root = ui::WindowBuilder().Create(u"layout.xml", &window, nullptr);
    // The rows' own heights add up to 111 * 30 = 3,330, which fits in the 3,600 given. The root
    // isn't tested for null because main has already built this layout once and stops if that
    // fails.
    root->SetPos(ui::Rect{0, 0, 800, 3600});
    benchmark::DoNotOptimize(root->GetPos());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_BuildAndArrange)->Unit(benchmark::kMillisecond);

void BM_Arrange(benchmark::State& state) {
  BenchWindow window;
  // Built once, outside the loop, so only the arranging is timed.
  auto root = ui::WindowBuilder().Create(u"layout.xml", &window, nullptr);
  // The first pass switches to 801, and the widths alternate from there.
  int width = 800;
  for (auto _ : state) {
    // A new width each time, so that nothing is skipped as unchanged.
    width = width == 800 ? 801 : 800;
    root->SetPos(ui::Rect{0, 0, width, 3600});
    benchmark::DoNotOptimize(root->GetPos());
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Arrange)->Unit(benchmark::kMicrosecond);

// Counts the control itself and everything below it; one that is no box counts 1. A row gives 1 +
// 8 = 9. The pointer must not be null.
int CountControls(ui::Control* control) {
  int count = 1;
  if (ui::Box* box = control->AsBox()) {
    for (size_t i = 0; i < box->GetCount(); ++i) count += CountControls(box->GetItemAt(i));
  }
  return count;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Must outlive every window and benchmark below, since they load layout.xml through the toolkit
  // it starts. It comes after the argument check, so a mistyped flag creates no folder.
  BenchTheme theme;
  {
    // The inner scope destroys this trial window and its tree before the benchmarks run.
    BenchWindow window;
    auto root = ui::WindowBuilder().Create(u"layout.xml", &window, nullptr);
    // A failed build counts as 0 controls and so ends in the same error message.
    const int count = root ? CountControls(root.get()) : 0;
    if (count != 1000) {
      std::fprintf(stderr, "bench_layout: the generated layout built %d controls instead of 1000\n", count);
      return 1;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
