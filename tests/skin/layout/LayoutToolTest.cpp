// Runs the built kestrune-layout binary, as skin authors and other tools do.

#include <cairo.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "skin/layout/LayoutTestSupport.h"

namespace {

// The outcome of one run. An exit code of -1 means that no shell could be started or that it did
// not exit normally.
struct ToolRun {
  int exit_code = -1;
  std::string output;
};

// Makes one shell word out of any text. Inside single quotes the shell treats every character
// literally except the quote itself, which is written by closing, adding an escaped quote and
// reopening: it's becomes 'it'\''s'.
std::string Quoted(const std::string& arg) {
  std::string quoted = "'";
  for (char c : arg) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs the tool with |args|; standard error joins the output when asked.
ToolRun RunTool(const std::vector<std::string>& args, bool with_stderr = false) {
  std::string command = Quoted(KESTRUNE_LAYOUT_TOOL);
  for (const std::string& arg : args) command += " " + Quoted(arg);
  // Without with_stderr the error stream is discarded, so a caller comparing the output sees
  // standard output alone.
  command += with_stderr ? " 2>&1" : " 2>/dev/null";
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, n);
  // pclose waits for the command to end, and the loop above has read to the end of the output
  // first. Closing earlier could leave the tool writing into a broken pipe.
  const int status = pclose(pipe);
  // The exit status is meaningful only after a normal exit; death by a signal stays -1 and so
  // matches none of the codes the tests expect.
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string FixtureTheme() {
  return layout_test::FixturesDir() + "/theme";
}

// Owns a temporary directory for one test and deletes it with its contents. Copying is disabled,
// since two owners would both delete the same path.
class TempDir {
 public:
  TempDir() {
    std::string pattern = ::testing::TempDir() + "layout_tool_XXXXXX";
    // mkdtemp runs first and fills in the name inside pattern, so the copy taken afterwards is the
    // real path. On failure the path stays empty.
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    // This overload stores errors in the variable instead of throwing them, which matters because
    // an exception leaving a destructor would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Returns the bare name, not the full path, as the tool resolves names against the folder given
  // with --theme.
  std::string Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    return name;
  }

 private:
  std::string path_;
};

struct CheckCase {
  const char* document;
  const char* report;  // after "doc.xml: "
};

// Each report is the reader's message followed by the stopping position in quotes. The position is
// printed unescaped, so quotes from the document appear inside the outer ones, as in at
// "-b="1"/>".
const CheckCase kReaderErrors[] = {
    {"<!-- a -> b --><Window/>", R"(Expected start tag at "b --><Window/>")"},
    {"<Window><Lab", R"(Error parsing element name at "")"},
    {R"(<Window a-b="1"/>)", R"(Error while parsing attributes at "-b="1"/>")"},
    {R"(<Window size='1'/>)", R"(Expected attribute value at "'1'/>")"},
    {R"(<Window size="1/>)", R"(Error while parsing attribute string at "")"},
    {R"(<Window size="1"?>)", R"(Expected start-tag closing at "?>")"},
    {"<Window><VBox><Control>", R"(Expected end-tag start at "")"},
    {"<Window><VBox></HBox></Window>", R"(Unmatched closing tag at "HBox></Window>")"},
    {"", R"(File is empty at "")"},
};

TEST(LayoutToolTest, CheckReportsEachReaderError) {
  TempDir dir;
  for (const CheckCase& c : kReaderErrors) {
    dir.Write("doc.xml", c.document);
    // Standard error is discarded here, so the match below also shows that reader errors are
    // printed on standard output.
    const ToolRun run = RunTool({"check", "--theme", dir.path(), "doc.xml"});
    EXPECT_EQ(run.exit_code, 1) << c.document;
    EXPECT_EQ(run.output, std::string("doc.xml: ") + c.report + "\n") << c.document;
  }

  const ToolRun missing = RunTool({"check", "--theme", dir.path(), "none.xml"});
  // A file that cannot be opened takes the same path as a syntax error: the same line format, with
  // an empty position, and exit code 1.
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.output, "none.xml: Error opening file at \"\"\n");

  // Tolerated: a byte-order mark, and missing end tags at the top two levels.
  dir.Write("ok.xml", "\xEF\xBB\xBF<Window><VBox><Control/>");
  const ToolRun ok = RunTool({"check", "--theme", dir.path(), "ok.xml"});
  EXPECT_EQ(ok.exit_code, 0);
  EXPECT_EQ(ok.output, "ok\n");
  // An absolute path is used as it is.
  EXPECT_EQ(RunTool({"check", dir.path() + "/ok.xml"}).output, "ok\n");
}

// The tool's own lines: a sanitizer build may add a report of its own on
// standard error when the tool exits.
std::string ToolLines(const std::string& output, const std::string& file) {
  std::string lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    // A last line without a newline still counts; start then moves past the end and the loop
    // stops.
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that does not scan the rest of the line.
    if (line == "ok" || line.rfind(file + ": ", 0) == 0) lines += line + "\n";
    start = end + 1;
  }
  return lines;
}

TEST(LayoutToolTest, CheckFailsWhereTheClientFailsAndReportsWhatItSkips) {
  TempDir dir;
  struct Case {
    const char* document;
    int exit_code;
    const char* output;  // standard error, then standard output
  };
  // Builds the words w0 to w399. Used for both the event types and the receivers below, they are
  // enough to make the tool refuse the document for too many reactions.
  std::string words;
  for (int i = 0; i < 400; ++i) words += "w" + std::to_string(i) + " ";
  // Needs a name of its own because the table below keeps a pointer into it through c_str(); a
  // temporary would be gone before the loop runs.
  const std::string reactions =
      R"(<Window><Box><Event type=")" + words + R"(" receiver=")" + words + R"("/></Box></Window>)";
  // Expected lines follow the order in which problems turn up. In the last document the control
  // inside <Foo> adds no line, and the misspelt "hieght" of class k is reported for Label, the
  // control that uses the class, although the class comes later in the text. Skipped parts alone
  // still end in "ok" and exit code 0; a document that builds no control fails unless it is a
  // <Global> one.
  const Case cases[] = {
      // The client shows "Failed to load xml file" for these.
      {R"(<Window><Class name="c" width="1"/><Font name="x"/></Window>)", 1, "doc.xml: builds no control\n"},
      {"<Window><Unknown/></Window>", 1, "doc.xml: unknown element <Unknown>\ndoc.xml: builds no control\n"},
      {reactions.c_str(), 1, "doc.xml: Too many event reactions\n"},
      // The global resource document builds no control by design.
      {R"(<Global><Font name="x"/></Global>)", 0, "ok\n"},
      // Loads, skipping parts.
      {R"(<Window sise="1,1"><VBox colour="red"><Foo><Control/></Foo><Include source="none.xml"/><Include/>)"
       R"(<Label text="a" widht="3" class="k"/><CefControl/></VBox><Class name="k" hieght="2"/></Window>)",
       0,
       "doc.xml: unknown attribute \"sise\" of Window\n"
       "doc.xml: unknown attribute \"colour\" of VBox\n"
       "doc.xml: unknown element <Foo>\n"
       "doc.xml: <Include> source \"none.xml\" not read: Error opening file\n"
       "doc.xml: <Include> without \"source\"\n"
       "doc.xml: unknown attribute \"widht\" of Label\n"
       "doc.xml: unknown attribute \"hieght\" of Label\n"
       "ok\n"},
  };
  for (const Case& c : cases) {
    dir.Write("doc.xml", c.document);
    // Both streams are captured because the diagnostics arrive on standard error and the final
    // "ok" on standard output.
    const ToolRun run = RunTool({"check", "--theme", dir.path(), "doc.xml"}, true);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.document;
    EXPECT_EQ(ToolLines(run.output, "doc.xml"), c.output) << c.document;
  }
  // A document using every kind of element reports nothing.
  const ToolRun demo = RunTool({"check", "--theme", FixtureTheme(), "demo/main.xml"}, true);
  EXPECT_EQ(demo.exit_code, 0);
  // Going through ToolLines keeps this exact comparison valid when a sanitizer adds its own text
  // to the captured stream.
  EXPECT_EQ(ToolLines(demo.output, "demo/main.xml"), "ok\n");
}

TEST(LayoutToolTest, TreePrintsTheWindowValuesAndTheControls) {
  const ToolRun run = RunTool({"tree", "--theme", FixtureTheme(), "demo/main.xml"});
  ASSERT_EQ(run.exit_code, 0);
  // The whole output is compared, so line order and indentation are part of the contract. Window
  // values are printed even when empty or zero, like the title, and unnamed controls show their
  // class alone. Without --size the lines carry no rectangles.
  EXPECT_EQ(run.output,
            "window size=428,328\n"
            "window mininfo=220,0\n"
            "window maxinfo=0,0\n"
            "window sizebox=4,4,4,4\n"
            "window caption=0,0,0,32\n"
            "window roundcorner=5,5\n"
            "window shadowattached=true\n"
            "window shadowcorner=10,10,10,10\n"
            "window alphafix=0,0,0,0\n"
            "window title=\n"
            "VBox name=\"root\"\n"
            "  HBox name=\"titlebar\"\n"
            "    Label name=\"title\"\n"
            "    Control\n"
            "    Button name=\"closebtn\"\n"
            "  HBox\n"
            "    Label name=\"rowlabel\"\n"
            "  HBox\n"
            "    Label name=\"rowlabel\"\n"
            "  HBox name=\"body\"\n"
            "    VBox\n"
            "      Label name=\"inner\"\n"
            "    ChildBox name=\"panel\"\n"
            "      VBox name=\"panelbox\"\n"
            "        Label name=\"panellabel\"\n"
            "  CefControl name=\"browser\"\n"
            "  Label name=\"status\"\n");
}

TEST(LayoutToolTest, TreeWithSizeArrangesTheRoot) {
  TempDir dir;
  // Padding is zero and the shadow is off, so the row gets the full 101 by 20 and the split below
  // depends on the widths alone.
  dir.Write("row.xml",
            R"(<Window shadowattached="false" size="101,20"><HBox name="row" padding="0,0,0,0">)"
            R"(<Control width="30"/><Control name="a"/><Control name="b"/></HBox></Window>)");
  const ToolRun run = RunTool({"tree", "--theme", dir.path(), "--size", "101,20", "row.xml"});
  ASSERT_EQ(run.exit_code, 0);
  EXPECT_NE(run.output.find("window size=101,20\n"), std::string::npos);
  // Rectangles read left, top, right, bottom. After the fixed 30, 71 pixels remain for two
  // stretching children. They do not divide evenly: the first gets 36 (30 to 66) and the last gets
  // the other 35 (66 to 101), so no column is lost.
  EXPECT_NE(run.output.find("HBox name=\"row\" 0,0,101,20\n"
                            "  Control 0,0,30,20\n"
                            "  Control name=\"a\" 30,0,66,20\n"
                            "  Control name=\"b\" 66,0,101,20\n"),
            std::string::npos)
      << run.output;
}

// One call of the value command: the kind of reader, the text given to it and the line it should
// print.
struct ValueCase {
  const char* kind;
  const char* text;
  const char* printed;
};

// The printed forms show stored values: "stretch" and "auto" come back as -1 and -2, and a refused
// length prints "unchanged". Colours are printed with upper-case digits, and an image without dest
// or source shows -1 in all four places.
const ValueCase kValues[] = {
    {"bool", "true", "true"},
    {"bool", "True", "false"},
    {"int", "  -42px", "-42"},
    {"pair", "400,300", "400,300"},
    {"pair", "7", "7,0"},
    {"rect", "1,2,3,4", "1,2,3,4"},
    {"length", "stretch", "-1"},
    {"length", "auto", "-2"},
    {"length", "-3", "unchanged"},
    {"color", "#ff00AA11", "#FF00AA11"},
    {"image", "a.png", "file=a.png dest=-1,-1,-1,-1 source=-1,-1,-1,-1 corner=0,0,0,0 fade=255 xtiled=false "
                       "ytiled=false playcount=-1"},
    {"image", "file='b.png' corner='30,30,30,30' fade='128' xtiled='true'",
     "file=b.png dest=-1,-1,-1,-1 source=-1,-1,-1,-1 corner=30,30,30,30 fade=128 xtiled=true ytiled=false "
     "playcount=-1"},
};

TEST(LayoutToolTest, ValuePrintsWhatTheReadersRead) {
  for (const ValueCase& c : kValues) {
    const ToolRun run = RunTool({"value", c.kind, c.text});
    // Text that cannot be read properly is not a failure of the command: "True" prints false and a
    // refused length prints "unchanged", both with exit code 0.
    EXPECT_EQ(run.exit_code, 0) << c.kind << " " << c.text;
    EXPECT_EQ(run.output, std::string(c.printed) + "\n") << c.kind << " " << c.text;
  }
}

TEST(LayoutToolTest, StringLooksUpTextsInTheGivenFile) {
  const std::string lang = layout_test::FixturesDir() + "/lang/gdstrings.ini";
  const ToolRun run = RunTool({"string", "--lang", lang, "STRID_DEMO_TITLE", "MISSING", "STRID_TWO_LINES"});
  EXPECT_EQ(run.exit_code, 0);
  // Each name gives its text and a newline, in the order asked. MISSING yields the empty line and
  // does not change the exit code, while the last text contains a line break of its own and so
  // takes two lines.
  EXPECT_EQ(run.output, "Demo window\n\nfirst\nsecond\n");
}

TEST(LayoutToolTest, BadUsageExitsWithTwo) {
  // The rows cover no command, an unknown command, missing or surplus arguments, a size not
  // written as "w,h", an unknown kind of value, and render without its output file or its size.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"check"},
      {"check", "a.xml", "b.xml"},
      {"tree", "--size", "10x10", "a.xml"},
      {"render", "--size", "10,10", "a.xml"},
      {"render", "a.xml", "-o", "out.png"},
      {"value", "colour", "#FF000000"},
      {"value", "int"},
      {"string"},
  };
  for (const auto& args : bad) {
    // With both streams joined, the search for the usage text works whichever one it is printed
    // on.
    const ToolRun run = RunTool(args, true);
    // Code 2 is kept for wrong usage, so that scripts can tell it from 1, a document that failed.
    EXPECT_EQ(run.exit_code, 2) << testing::PrintToString(args);
    EXPECT_NE(run.output.find("usage:"), std::string::npos) << testing::PrintToString(args);
  }
}

// The pixel at x, y of a PNG as 0xAARRGGBB.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  // Rows are stride bytes apart, which may be more than width * 4, so the row offset must not be
  // computed from the width. Each pixel is one 32-bit word in native byte order, so it compares
  // directly with 0xAARRGGBB on any machine.
  return *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
}

TEST(LayoutToolTest, RenderPaintsTheArrangedLayout) {
  TempDir dir;
  const std::string png = dir.path() + "/out.png";
  const ToolRun run =
      RunTool({"render", "--theme", FixtureTheme(), "--size", "120,80", "demo/paint.xml", "-o", png});
  ASSERT_EQ(run.exit_code, 0) << run.output;

  cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
  // Cairo reports a missing or damaged file through the surface status and not through a null
  // pointer, so this check must come before the size and pixel reads.
  ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(surface), 120);
  EXPECT_EQ(cairo_image_surface_get_height(surface), 80);
  // Cairo requires a flush before the pixel memory is read directly, so that pending drawing has
  // reached it.
  cairo_surface_flush(surface);
  // The red box with a padding of 10; a green 30-pixel child at the left; a
  // stretch child without colour; a blue 20-pixel child with margins of 5.
  EXPECT_EQ(PixelAt(surface, 2, 2), 0xFFFF0000u);
  // Still inside the left padding, which covers x from 0 to 9.
  EXPECT_EQ(PixelAt(surface, 5, 40), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(surface, 12, 40), 0xFF00FF00u);
  // Green spans x from 10 to 39, so this is its last column. At 41 the stretching child has begun
  // and, having no colour, lets the red box show through.
  EXPECT_EQ(PixelAt(surface, 39, 40), 0xFF00FF00u);
  EXPECT_EQ(PixelAt(surface, 41, 40), 0xFFFF0000u);
  // The content ends at 120 - 10 = 110. Taking off the right margin of 5 and the width of 20 puts
  // blue at x from 85 to 104, so this line and the next test near its two edges.
  EXPECT_EQ(PixelAt(surface, 86, 40), 0xFF0000FFu);
  EXPECT_EQ(PixelAt(surface, 104, 40), 0xFF0000FFu);
  // Blue spans y from 15 to 64: padding 10 plus margin 5 at the top, and 80 - 10 - 5 = 65 at the
  // bottom. Rows 12 and 66 lie in the margins and stay red.
  EXPECT_EQ(PixelAt(surface, 95, 12), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(surface, 95, 66), 0xFFFF0000u);
  cairo_surface_destroy(surface);

  // A document that builds nothing renders nothing.
  dir.Write("empty.xml", "<Window/>");
  // The picture from the first run still exists at this path, so the exit code, not the presence
  // of a file, is what tells that nothing was rendered.
  EXPECT_EQ(RunTool({"render", "--theme", dir.path(), "--size", "10,10", "empty.xml", "-o", png}).exit_code, 1);
}

// Writes a PNG of one colour.
void WriteSolidPng(const std::string& path, int size, double r, double g, double b) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // Components run from 0 to 1 and alpha is full, so the pixels written are opaque.
  cairo_set_source_rgb(cr, r, g, b);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

TEST(LayoutToolTest, RenderPaintsTheShadowAroundTheContent) {
  TempDir dir;
  WriteSolidPng(dir.path() + "/shadow.png", 8, 0, 0, 1);
  const std::string png = dir.path() + "/out.png";
  struct Case {
    const char* window;
    uint32_t corner;
  };
  // The corner pixel decides between the two cases. With the shadow attached, the margins of 10
  // put the content at 10,10, and 2,2 shows the blue image. Without it the content starts at 0,0
  // and 2,2 is already green.
  const Case cases[] = {
      {R"(shadowcorner="10,10,10,10" shadowimage="shadow.png")", 0xFF0000FFu},
      // Without the shadow the content fills the whole picture.
      {R"(shadowattached="false" shadowimage="shadow.png")", 0xFF00FF00u},
  };
  for (const Case& c : cases) {
    dir.Write("doc.xml", std::string("<Window ") + c.window +
                             R"(><Control width="20" height="20" bkcolor="#FF00FF00"/></Window>)");
    // Both cases write to the same picture. Stopping on a failed run keeps the second case from
    // being judged by the picture of the first.
    ASSERT_EQ(RunTool({"render", "--theme", dir.path(), "--size", "40,40", "doc.xml", "-o", png}).exit_code, 0);
    cairo_surface_t* surface = cairo_image_surface_create_from_png(png.c_str());
    ASSERT_EQ(cairo_surface_status(surface), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(PixelAt(surface, 2, 2), c.corner) << c.window;
    // The content sits inside the margins when the shadow is attached.
    EXPECT_EQ(PixelAt(surface, 15, 15), 0xFF00FF00u) << c.window;
    cairo_surface_destroy(surface);
  }
}

}  // namespace
