#pragma once

#include <functional>
#include <memory>
#include <string>

#include "skin/xml/XmlReader.h"

namespace ui {

class Box;
class Control;
class Window;

// A window's control factory: makes a control for an element name the
// control table does not know, or returns nullptr to skip the element. The
// caller owns the result.
using ControlCreator = std::function<Control*(const std::u16string& element_name)>;

// Builds controls from a layout document. The document's root configures the
// window ("Window") or the global tables ("Global"); its children become
// controls, "Include" pulls in other documents and "Event"/"BubbledEvent"
// attach attribute-changing reactions.
//
// Builds nest ("Include", a child box's "xmlfile"); BuildGuard ends chains
// that lead back to a document being built and abandons a build that makes
// too many controls or event reactions. What a build skips goes to the skip
// reporter (SkipReport.h).
//
// UI thread only.
class WindowBuilder {
 public:
  // Characters of "count" and "source" of an "Include" that are read.
  static constexpr size_t kMaxIncludeValueLength = 499;
  // Controls nested deeper than this inside one document are not built.
  // With the nested document limit this bounds the depth of a control tree,
  // so that arranging, painting and freeing it stay within the stack.
  static constexpr int kMaxElementDepth = 64;

  WindowBuilder() = default;

  // Reads |path| (relative to the theme folder, or absolute) and builds it
  // without a parent container: the first control of the body is returned,
  // any further top-level control is built and destroyed. |window| may be
  // null (nothing of the root is applied); |creator| may be empty.
  std::unique_ptr<Control> Create(const std::u16string& path, Window* window,
                                  const ControlCreator& creator);
  // The same, adding the body's controls to |parent|; returns the first of
  // them that the parent took, owned by the parent.
  Control* CreateInto(const std::u16string& path, Window* window, Box* parent,
                      const ControlCreator& creator);
  // Builds an already-read document without a parent container.
  std::unique_ptr<Control> CreateFromDocument(const XmlDocument& document, Window* window,
                                              const ControlCreator& creator);

  // The outcome of reading the last document (the reader's message and the
  // text at the error position), or the reason the build was abandoned
  // (BuildGuard's budgets), for reports.
  const XmlResult& GetResult() const { return result_; }

  // Where a document path is read from: relative paths under the theme
  // folder, absolute ones as they are; "\" is accepted as a separator.
  static std::u16string ResolveDocumentPath(const std::u16string& path);

 private:
  class Pass;

  bool Read(const std::u16string& path, XmlDocument* document);
  // True, with the reason kept as the result, when the current build has
  // spent its control or reaction budget.
  bool Abandoned();
  // Reads and builds |path| into |parent| (any control; one that is no
  // container takes nothing) or, without one, into |owned|.
  Control* BuildFile(const std::u16string& path, Window* window, Control* parent,
                     const ControlCreator& creator, std::unique_ptr<Control>* owned);

  XmlResult result_;
  bool unreadable_ = false;  // the last document could not be read
};

// Loads a window's own document: the resource path from the window's skin
// folder, the document resource path + layout file, the window's control
// factory. On failure shows "Failed to load xml file <path>" (caption
// "Layout") and returns nullptr.
std::unique_ptr<Control> LoadWindowLayout(Window& window);

}  // namespace ui
