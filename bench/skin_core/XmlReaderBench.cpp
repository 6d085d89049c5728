// Reads the same set of layout documents with our reader (UTF-8 -> UTF-16
// conversion included) and with pugixml (default options, from a UTF-8
// buffer), and prints the ratio of the two throughputs at the end.
//
//   build/default/bench/skin_core/bench_xml_reader

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "skin/xml/XmlReader.h"

namespace {

// A window layout such as the client's windows use: nested boxes, labels
// with Chinese text, buttons with image descriptions and classes, comments
// and entities, with |controls| controls in all.
std::string GenerateLayout(int controls, unsigned seed) {
  // The seed fixes the whole document: mt19937 yields the same sequence everywhere, and the plain
  // remainder avoids the library-defined distributions, so runs compare equal input.
  std::mt19937 random(seed);
  auto pick = [&](int n) { return static_cast<int>(random() % n); };
  static const char* kTexts[] = {"进入游戏", "返回", "刷新", "Kestrune &amp; friends", "登录失败，请重试", "OK"};
  static const char* kColors[] = {"textdefaultcolor", "gold", "ember", "bk_dark", "white"};
  std::ostringstream out;
  out << "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
      << "<Window size=\"960,640\" mininfo=\"800,560\" caption=\"0,0,0,36\" sizebox=\"4,4,4,4\" "
         "roundcorner=\"4,4\" shadowattached=\"true\" textid=\"STRID_GAME_TITLE\">\n"
      << "  <Class name=\"caption_btn\" width=\"28\" height=\"28\" valign=\"center\"/>\n"
      << "  <VBox bkcolor=\"bk_dark\">\n";
  // Level 2 is the inside of the VBox, so depth - 2 is the number of HBoxes still open. Two spaces
  // per level give the indent.
  int depth = 2;
  for (int i = 0; i < controls; ++i) {
    std::string indent(depth * 2, ' ');
    // Each step writes one element or closes a box. A closing step adds no control, so |controls|
    // is the number of steps rather than an exact count of elements.
    switch (pick(6)) {
      case 0:
        // At most six HBoxes nest, taking depth from 2 to 8. At the limit the step falls through
        // and closes a box instead.
        if (depth < 8) {
          out << indent << "<!-- group " << i << " -->\n"
              << indent << "<HBox height=\"" << 20 + pick(40) << "\" padding=\"4,2,4,2\" childmargin=\"6\">\n";
          ++depth;
          break;
        }
        [[fallthrough]];
      case 1:
        // With no HBox open there is nothing to close, and an extra end tag would break the
        // document, so the step falls through and writes a label.
        if (depth > 2) {
          // The end tag lines up with its start tag: a box opened at depth 2 is indented 4, and at
          // depth 3 it closes with (3 - 1) * 2 = 4.
          out << std::string((depth - 1) * 2, ' ') << "</HBox>\n";
          --depth;
          break;
        }
        [[fallthrough]];
      case 2:
        out << indent << "<Label name=\"label_" << i << "\" text=\"" << kTexts[pick(6)] << "\" font=\"system_"
            << 12 + pick(4) * 2 << "\" normaltextcolor=\"" << kColors[pick(5)] << "\" align=\"left vcenter\" width=\"auto\"/>\n";
        break;
      case 3:
        out << indent << "<Button name=\"btn_" << i << "\" class=\"caption_btn\" tooltiptextid=\"STRID_TIP_" << i
            << "\" normalimage=\"file='../public/button/btn_" << pick(9) << "_normal.png' corner='4,4,4,4'\" "
            << "hotimage=\"file='../public/button/btn_hot.png' corner='4,4,4,4' fade='200'\" "
            << "pushedimage=\"../public/button/btn_pushed.png\"/>\n";
        break;
      case 4:
        out << indent << "<Control width=\"stretch\" height=\"" << pick(10) << "\" bkcolor=\"" << kColors[pick(5)] << "\"/>\n";
        break;
      default:
        out << indent << "<Option name=\"opt_" << i << "\" group=\"tabs\" text=\"" << kTexts[pick(6)]
            << "\" selectednormalimage=\"file='tab_sel.png' source='0,0,96,32'\" margin=\"2,0,2,0\"/>\n";
        break;
    }
  }
  // Closes the boxes the random steps left open, innermost first, so that the document is well
  // formed.
  for (; depth > 2; --depth) out << std::string((depth - 1) * 2, ' ') << "</HBox>\n";
  out << "  </VBox>\n</Window>\n";
  return out.str();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator. A file that can't be opened gives an empty
  // string.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const std::vector<std::string>& Documents() {
  // Built once, on the first call, and shared afterwards, so both benchmarks parse the same
  // strings in the same order.
  static const std::vector<std::string> docs = [] {
    std::vector<std::string> result;
    // The step count doubles as the seed, so each of the five sizes has fixed content.
    for (int controls : {20, 60, 200, 1000, 5000}) result.push_back(GenerateLayout(controls, controls));
    std::error_code ec;
    // The error code replaces exceptions: if the folder is missing the loop doesn't run and the
    // generated documents stand alone, and an error on the way ends the search with what was found
    // so far.
    for (auto it = std::filesystem::recursive_directory_iterator(KESTRUNE_SOURCE_DIR "/resources/themes", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->path().extension() == ".xml") result.push_back(ReadFile(it->path()));
    }
    return result;
  }();
  return docs;
}

int64_t TotalBytes() {
  int64_t total = 0;
  for (const std::string& doc : Documents()) total += static_cast<int64_t>(doc.size());
  return total;
}

// One iteration is a pass over the whole set. The document is created inside the loop, so its
// construction and destruction are timed with the parsing.
void BM_KestruneReader(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : Documents()) {
      ui::XmlDocument doc;
      ui::XmlResult result = doc.LoadUtf8(text);
      if (!result.ok) state.SkipWithError("document rejected");
      benchmark::DoNotOptimize(doc.Root());
    }
  }
  // Makes the library work out the bytes_per_second counter that RatioReporter looks up. The sum
  // is taken after the timed loop.
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
// Registers the benchmark under its function's name, which Finalize uses as a key: renaming the
// function means changing the string there too.
BENCHMARK(BM_KestruneReader);

void BM_Pugixml(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : Documents()) {
      pugi::xml_document doc;
      // load_buffer works on a copy of its own, so the shared text stays intact for the next pass.
      pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size());
      if (!result) state.SkipWithError("document rejected");
      benchmark::DoNotOptimize(doc.first_child());
    }
  }
  state.SetBytesProcessed(state.iterations() * TotalBytes());
}
BENCHMARK(BM_Pugixml);

// Collects the throughputs to print their ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Runs arrive in batches, so the rates are gathered here and compared only in Finalize. A later
  // run of the same name replaces the earlier value.
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      auto it = run.counters.find("bytes_per_second");
      if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // A name that was never stored reads as 0, so when a filter leaves out one benchmark no ratio
    // is printed.
    double ours = rates_["BM_KestruneReader"];
    double pugi = rates_["BM_Pugixml"];
    if (ours > 0 && pugi > 0) {
      std::printf("documents: %zu, %.1f KiB per pass\n", Documents().size(), TotalBytes() / 1024.0);
      // Above 1 the layout reader is the faster one: 300 MB/s against 600 MB/s prints 0.50.
      std::printf("layout reader / pugixml throughput: %.2f (%.0f MB/s vs %.0f MB/s)\n", ours / pugi, ours / 1e6,
                  pugi / 1e6);
    }
  }

 private:
  std::map<std::string, double> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Initialize has taken out the flags it knows, so whatever is left is reported and ends the
  // program.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
