#pragma once

#include <memory>
#include <vector>

#include "skin/controls/ListBox.h"

namespace ui {

class TreeView;

// A tree item: a list item whose child tree nodes hang below it and show
// while it is expanded. Other child controls make up the node's own row.
class TreeNode : public ListContainerElement {
 public:
  std::u16string_view GetClassName() const override { return u"TreeNode"; }

  // Tree nodes become child nodes; other controls go into the row.
  bool AddAt(std::unique_ptr<Control> control, size_t index) override;
  void SetHost(ControlHost* host) override;
  Control* FindControl(std::u16string_view name) override;

  bool IsExpanded() const { return expanded_; }
  // Shows or hides the child nodes; raises kExpand or kCollapse.
  void SetExpanded(bool expanded);
  size_t GetChildNodeCount() const { return child_nodes_.size(); }
  TreeNode* GetChildNode(size_t index) const;
  TreeNode* GetParentNode() const;
  // Nesting depth: 0 for nodes directly in the tree view.
  int GetDepth() const;
  // Appends this node and, when expanded, its visible descendants.
  void CollectVisible(std::vector<Control*>* out);

  void HandleEvent(const EventArgs& args) override;

 protected:
  Size ArrangeItems(const Rect& rect) override;

 private:
  int Indent() const;

  std::vector<std::unique_ptr<TreeNode>> child_nodes_;
  bool expanded_ = true;
};

// A vertical list of tree nodes, nested nodes shown indented below their
// expanded parents.
class TreeView : public ListBox {
 public:
  TreeView();

  int GetIndent() const { return indent_; }

 protected:
  static const AttributeTable<TreeView>& Attributes();
  bool ApplyAttribute(const std::u16string& name, const std::u16string& value) override {
    return Attributes().Apply(*this, name, value);
  }

  std::vector<Control*> ArrangedItems() const override;

 private:
  int indent_ = 0;
};

}  // namespace ui
