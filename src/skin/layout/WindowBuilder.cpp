/*
 * Turns a layout document into a tree of controls. The entry points take a BuildGuard level for
 * the document, directly or through BuildFile, and hand its root to Pass, which applies the root,
 * walks the body and places finished controls in a parent or in |owned|. An "Include" runs a fresh
 * WindowBuilder with the same window and creator, so its guard nests inside the current one and
 * shares the budget. Once that budget is spent the element loops stop, and Abandoned makes each
 * level return nothing.
 */
#include "skin/layout/WindowBuilder.h"

#include <algorithm>

#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "skin/controls/Box.h"
#include "skin/controls/Control.h"
#include "skin/controls/ControlFactory.h"
#include "skin/layout/BuildGuard.h"
#include "skin/layout/DocumentRoot.h"
#include "skin/layout/SkipReport.h"
#include "skin/resources/GlobalManager.h"
#include "skin/values/ValueReader.h"
#include "skin/window/Window.h"

namespace ui {

namespace {

std::u16string_view Truncated(std::u16string_view value) {
  return value.substr(0, std::min(value.size(), WindowBuilder::kMaxIncludeValueLength));
}

// Only the first character decides: "/a.xml" and "\a.xml" are absolute, "sub/a.xml" and an empty
// path are relative.
bool IsAbsolutePath(std::u16string_view path) {
  return !path.empty() && (path[0] == u'/' || path[0] == u'\\');
}

}  // namespace

// One document's walk: the root's own meaning, then the body.
class WindowBuilder::Pass {
 public:
  Pass(Window* window, const ControlCreator& creator) : window_(window), creator_(creator) {}

  // Processes |root| and builds its body into |parent|, or, without one,
  // into |owned| (the first top-level control). Returns the first control.
  Control* Build(XmlNode root, Control* parent, std::unique_ptr<Control>* owned) {
    if (!root) return nullptr;
    // The root comes before the body, so that the classes, fonts and colours it defines are in
    // place when controls receive their attributes. It is applied even if there is no body, which
    // is all a document of pure resources needs.
    if (window_) ApplyRoot(root);
    if (!HasBody(root)) return nullptr;
    return BuildChildren(root, parent, owned, 1);
  }

 private:
  void ApplyRoot(XmlNode root) {
    // A "Global" root needs only a Window object, while a "Window" root needs one with a native
    // window. With no window at all, neither is applied.
    if (root.Name() == u"Global")
      ApplyGlobalRoot(root);
    else if (root.Name() == u"Window" && window_->HasSystemWindow())
      ApplyWindowRoot(root, *window_);
  }

  static bool HasBody(XmlNode root) {
    for (XmlNode child = root.FirstChild(); child; child = child.NextSibling())
      if (!IsResourceElement(child.Name())) return true;
    return false;
  }

  // Builds the children of |element| (at |depth| below the root) one after
  // another. With a parent control they go into it; without one the first is
  // kept in |owned| and any later one is built and dropped.
  Control* BuildChildren(XmlNode element, Control* parent, std::unique_ptr<Control>* owned, int depth) {
    // The root's children are at depth 1, so controls at depth 64 are still built and their
    // children, at 65, are not.
    if (depth > kMaxElementDepth) return nullptr;
    Control* first = nullptr;
    // The budget is checked again before each sibling, because a nested element or an "Include"
    // may have spent it meanwhile.
    for (XmlNode child = element.FirstChild(); child && !BuildGuard::Spent(); child = child.NextSibling()) {
      const std::u16string name(child.Name());
      if (IsResourceElement(name)) continue;
      if (name == u"Include") {
        Include(child, parent, owned, &first);
        continue;
      }
      // The control table is asked first, then the event names, and the window's factory last. A
      // factory therefore cannot replace a known control or take over "Event".
      std::unique_ptr<Control> control = CreateControlByClass(name);
      if (!control) {
        if (name == u"Event" || name == u"BubbledEvent") {
          AttachReactions(child, parent, name == u"BubbledEvent");
          continue;
        }
        if (creator_) control.reset(creator_(name));
        if (!control) {
          ReportSkipped(u"unknown element <" + name + u">");
          continue;
        }
      }
      // Counted before any attribute is applied or child built, so a control over the budget is
      // freed here without further work.
      if (!BuildGuard::CountControl()) break;
      BuildControl(child, control.get(), depth);
      if (!Place(std::move(control), parent, owned, &first)) break;
    }
    return first;
  }

  void BuildControl(XmlNode element, Control* control, int depth) {
    // Bound first, so that classes and window-wide lookups work while the
    // attributes are applied.
    if (window_) control->SetHost(window_);
    for (const XmlAttribute& attribute : element.Attributes())
      control->SetAttribute(std::u16string(attribute.name), std::u16string(attribute.value));
    if (window_ && !control->GetName().empty()) window_->AddNamedControl(control->GetName(), control);
    // The children go in before Place hands this control to its own parent, so a parent receives a
    // complete subtree. They have a parent, hence no |owned|.
    if (element.HasChildren()) BuildChildren(element, control, nullptr, depth + 1);
  }

  // Hands a built control to its place. False when the parent is no
  // container: the control is dropped and the rest of the level with it.
  static bool Place(std::unique_ptr<Control> control, Control* parent, std::unique_ptr<Control>* owned,
                    Control** first) {
    if (parent) {
      Box* box = parent->AsBox();
      if (!box) return false;
      Control* raw = control.get();
      // The raw pointer is taken before the move empties |control|. If the box refuses the
      // control, |first| stays as it was, but the result is still true and the next sibling is
      // tried.
      if (box->Add(std::move(control)) && !*first) *first = raw;
      return true;
    }
    if (!*first && owned) {
      *owned = std::move(control);
      *first = owned->get();
    }
    return true;
  }

  void Include(XmlNode element, Control* parent, std::unique_ptr<Control>* owned, Control** first) {
    const XmlAttribute* source = element.HasAttributes() ? element.FindAttribute(u"source") : nullptr;
    if (!source) {
      ReportSkipped(u"<Include> without \"source\"");
      return;
    }
    const XmlAttribute* count_attribute = element.FindAttribute(u"count");
    // Without "count" one copy is made; zero or a negative number makes none, as the loop below
    // never starts.
    const int count = count_attribute ? ReadInt(Truncated(count_attribute->value)) : 1;
    const std::u16string path(Truncated(source->value));
    // A large count ends with the document budget, not after every copy.
    for (int i = 0; i < count && !BuildGuard::Exhausted(); ++i) {
      // A new builder for each copy keeps its unreadable_ flag apart from this document's result.
      // The flag stays false when the guard refused the level, so that case is not reported as an
      // unreadable source.
      WindowBuilder builder;
      if (parent) {
        Control* added = builder.BuildFile(path, window_, parent, creator_, nullptr);
        if (!*first) *first = added;
      } else {
        // No parent container: the included controls count as controls of
        // this level, so the first one may become the result.
        std::unique_ptr<Control> control;
        builder.BuildFile(path, window_, nullptr, creator_, &control);
        if (control) Place(std::move(control), nullptr, owned, first);
      }
      // A source that cannot be read adds nothing however often it is tried.
      if (builder.unreadable_) {
        ReportSkipped(u"<Include> source \"" + path + u"\" not read: " + builder.result_.message);
        return;
      }
    }
  }

  static void AttachReactions(XmlNode element, Control* parent, bool bubbled) {
    if (!parent) return;
    if (bubbled && !parent->AsBox()) return;
    const std::u16string list(element.AttributeValue(u"applyattribute"));
    const auto types = SplitWords(element.AttributeValue(u"type"));
    const auto receivers = SplitWords(element.AttributeValue(u"receiver"));
    // Charged as a whole before anything is attached: 3 types and 4 receivers cost 12, and if 12
    // no longer fit, none is attached. An empty list on either side costs nothing and attaches
    // nothing.
    if (!BuildGuard::CountReactions(types.size() * receivers.size())) return;
    for (std::u16string_view type : types)
      for (std::u16string_view receiver : receivers)
        parent->AttachEventReaction(EventTypeFromName(type), std::u16string(receiver), list, bubbled);
  }

  Window* window_;
  // Held by reference, so the creator must outlive the pass. Each pass here is a temporary that is
  // gone when its Build call has returned.
  const ControlCreator& creator_;
};

std::u16string WindowBuilder::ResolveDocumentPath(const std::u16string& path) {
  if (IsAbsolutePath(path)) return GlobalManager::NormalizePath(path);
  return GlobalManager::NormalizePath(GlobalManager::GetThemePath() + path);
}

// unreadable_ is kept beside result_ because result_.ok also turns false when Abandoned stores a
// budget reason, which Include must not take for a failed read.
bool WindowBuilder::Read(const std::u16string& path, XmlDocument* document) {
  result_ = document->LoadFile(platform::ToUtf8(ResolveDocumentPath(path)));
  unreadable_ = !result_.ok;
  return result_.ok;
}

bool WindowBuilder::Abandoned() {
  if (!BuildGuard::Spent()) return false;
  result_ = XmlResult{false, std::u16string(BuildGuard::SpentReason()), {}};
  return true;
}

// The guard is entered before the file is opened, so a refused level reads nothing, and it is held
// until the pass ends, so that nested documents count on top of it. After an abandoned build
// |owned| is emptied, while controls already added to |parent| stay with it.
Control* WindowBuilder::BuildFile(const std::u16string& path, Window* window, Control* parent,
                                  const ControlCreator& creator, std::unique_ptr<Control>* owned) {
  BuildGuard guard;
  if (!guard.EnterDocument()) return nullptr;
  XmlDocument document;
  if (!Read(path, &document)) return nullptr;
  Control* first = Pass(window, creator).Build(document.Root(), parent, owned);
  if (!Abandoned()) return first;
  if (owned) owned->reset();
  return nullptr;
}

std::unique_ptr<Control> WindowBuilder::Create(const std::u16string& path, Window* window,
                                               const ControlCreator& creator) {
  std::unique_ptr<Control> owned;
  BuildFile(path, window, nullptr, creator, &owned);
  return owned;
}

Control* WindowBuilder::CreateInto(const std::u16string& path, Window* window, Box* parent,
                                   const ControlCreator& creator) {
  return BuildFile(path, window, parent, creator, nullptr);
}

// The document is only read, so a caller such as LayoutCache can keep it and build from it
// repeatedly.
std::unique_ptr<Control> WindowBuilder::CreateFromDocument(const XmlDocument& document, Window* window,
                                                           const ControlCreator& creator) {
  BuildGuard guard;
  if (!guard.EnterDocument()) return nullptr;
  result_ = document.Result();
  std::unique_ptr<Control> owned;
  Pass(window, creator).Build(document.Root(), nullptr, &owned);
  if (Abandoned()) owned.reset();
  return owned;
}

std::unique_ptr<Control> LoadWindowLayout(Window& window) {
  // The resource path has to be set first, since the next line reads it back to form the document
  // path.
  window.SetResourcePath(window.GetSkinFolder());
  const std::u16string path = window.GetResourcePath() + window.GetSkinFile();
  const ControlCreator creator = [&window](const std::u16string& name) { return window.CreateControl(name); };
  std::unique_ptr<Control> root = WindowBuilder().Create(path, &window, creator);
  // A null root does not only mean an unreadable file: a document without a body or a build over
  // budget ends here too.
  if (!root)
    platform::ShowMessageBox(u"Layout", u"Failed to load xml file " + path, platform::MessageBoxIcon::kError);
  return root;
}

}  // namespace ui
