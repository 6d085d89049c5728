/*
 * Shows a tree as a flat vertical list. Nodes own their child nodes apart from the controls in
 * their row, and TreeView's ArrangedItems gathers the visible ones in depth-first order through
 * CollectVisible. Each node then indents its own row by its depth. Expanding or collapsing asks
 * for a new arrangement, which gathers the list again.
 */
#include "skin/controls/TreeView.h"

namespace ui {

bool TreeNode::AddAt(std::unique_ptr<Control> control, size_t index) {
  if (!dynamic_cast<TreeNode*>(control.get())) return ListContainerElement::AddAt(std::move(control), index);
  // The cast was checked above, so ownership can move to the derived type. An index past the end
  // appends.
  std::unique_ptr<TreeNode> node(static_cast<TreeNode*>(control.release()));
  Adopt(node.get());
  child_nodes_.insert(child_nodes_.begin() + static_cast<std::ptrdiff_t>(std::min(index, child_nodes_.size())),
                      std::move(node));
  NeedParentArrange();
  return true;
}

// Child nodes are not among the row's items, so the base class does not reach them; FindControl
// walks them for the same reason.
void TreeNode::SetHost(ControlHost* host) {
  ListContainerElement::SetHost(host);
  for (const auto& node : child_nodes_) node->SetHost(host);
}

Control* TreeNode::FindControl(std::u16string_view name) {
  if (Control* found = ListContainerElement::FindControl(name)) return found;
  for (const auto& node : child_nodes_) {
    if (Control* found = node->FindControl(name)) return found;
  }
  return nullptr;
}

TreeNode* TreeNode::GetChildNode(size_t index) const {
  return index < child_nodes_.size() ? child_nodes_[index].get() : nullptr;
}

// Null for a top-level node, whose parent is not a node; this ends the count in GetDepth.
TreeNode* TreeNode::GetParentNode() const { return dynamic_cast<TreeNode*>(GetParent()); }

int TreeNode::GetDepth() const {
  int depth = 0;
  for (TreeNode* p = GetParentNode(); p; p = p->GetParentNode()) ++depth;
  return depth;
}

void TreeNode::SetExpanded(bool expanded) {
  if (expanded_ == expanded) return;
  expanded_ = expanded;
  NeedParentArrange();
  RaiseEvent(expanded ? EventType::kExpand : EventType::kCollapse);
}

// Does not test this node's own visibility; callers do. A hidden child leaves out its whole
// subtree.
void TreeNode::CollectVisible(std::vector<Control*>* out) {
  out->push_back(this);
  if (!expanded_) return;
  for (const auto& node : child_nodes_) {
    if (node->IsVisible()) node->CollectVisible(out);
  }
}

// An indent of 16 at depth 2 gives 32; outside a tree view it is 0.
int TreeNode::Indent() const {
  for (Box* p = GetParent(); p; p = p->GetParent()) {
    if (auto* tree = dynamic_cast<TreeView*>(p)) return tree->GetIndent() * GetDepth();
  }
  return 0;
}

Size TreeNode::ArrangeItems(const Rect& rect) {
  Rect row = rect;
  // Stops at the right edge, so a deep node in a narrow tree gets an empty row, not a negative
  // width.
  row.left = std::min(row.right, row.left + Indent());
  return ListContainerElement::ArrangeItems(row);
}

void TreeNode::HandleEvent(const EventArgs& args) {
  if (args.type == EventType::kDoubleClick && IsEnabled() && !child_nodes_.empty()) {
    SetExpanded(!expanded_);
  } else if (args.type == EventType::kKeyDown && !child_nodes_.empty()) {
    // For a node with children, Left and Right end here even if the state does not change; leaf
    // nodes pass them on.
    if (args.key == keys::kRight) {
      SetExpanded(true);
      return;
    }
    if (args.key == keys::kLeft) {
      SetExpanded(false);
      return;
    }
  }
  ListContainerElement::HandleEvent(args);
}

TreeView::TreeView() : ListBox(std::make_unique<VLayout>(), u"TreeView") {}

const AttributeTable<TreeView>& TreeView::Attributes() {
  static const AttributeTable<TreeView> table = [] {
    AttributeTable<TreeView> t(ListBox::Attributes());
    using Value = const std::u16string&;
    t.Add(u"indent", [](TreeView& c, Value v) {
      c.indent_ = ClampCoordinate(ReadInt(v));
      c.NeedParentArrange();
    });
    return t;
  }();
  return table;
}

std::vector<Control*> TreeView::ArrangedItems() const {
  std::vector<Control*> out;
  for (const auto& item : items_) {
    if (auto* node = dynamic_cast<TreeNode*>(item.get())) {
      if (node->IsVisible()) node->CollectVisible(&out);
    } else {
      out.push_back(item.get());
    }
  }
  return out;
}

}  // namespace ui
