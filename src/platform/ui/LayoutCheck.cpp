/*
 * Checks a laid-out canvas by walking its node tree once. Each visited node has its enabled texts
 * measured against its rectangle straight away, and is added to a list of hits if a press would
 * land on it. The list is in drawing order, parents before children and earlier siblings first, so
 * the second stage can compare pairs by index and tell which of two elements lies on top. Text
 * findings therefore come before overlap findings. Nodes that are inactive or being destroyed are
 * skipped with everything below them.
 */
#include "platform/ui/LayoutCheck.h"

#include "platform/runtime/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

namespace cw {
namespace {

// Overlaps and overruns smaller than this (canvas units) are rounding, not layout.
constexpr float kSlack = 0.5f;

// Keeps a pointer into the tree and a copy of the rectangle, so the nodes must outlive the walk.
struct HitElement {
    const Node* node;
    UiRect rect;
    bool button;
};

// Climbs from the node and puts each parent's name in front, stopping short of root: an Ok button
// on a Panel directly under the canvas gives "Panel/Ok".
std::string PathOf(const Node& node, const Node& root) {
    std::string path = node.Name();
    for (const Node* up = node.Parent(); up != nullptr && up != &root; up = up->Parent()) {
        path = up->Name() + "/" + path;
    }
    return path;
}

bool IsAncestor(const Node& ancestor, const Node& node) {
    for (const Node* up = node.Parent(); up != nullptr; up = up->Parent()) {
        if (up == &ancestor) {
            return true;
        }
    }
    return false;
}

// inner may stick out by kSlack on every side and still count as held.
bool Holds(const UiRect& outer, const UiRect& inner) {
    return inner.min.x >= outer.min.x - kSlack && inner.min.y >= outer.min.y - kSlack &&
           inner.max.x <= outer.max.x + kSlack && inner.max.y <= outer.max.y + kSlack;
}

// Rectangles that lie apart give a max below min and so a negative size, which MeantToOverlap
// relies on to tell that they do not meet.
UiRect Intersection(const UiRect& a, const UiRect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

bool TakesPresses(const Node& node) {
    for (const Graphic* graphic : node.GetComponents<Graphic>()) {
        if (graphic->Enabled() && graphic->raycastTarget) {
            return true;
        }
    }
    return false;
}

class Walk {
public:
    Walk(const Canvas& canvas, const MeasureText& measure)
        : root_(canvas.GetNode()), canvasRect_(canvas.Rect()), measure_(measure) {}

    std::vector<LayoutFinding> Run() {
        for (std::size_t i = 0; i < root_.ChildCount(); ++i) {
            Visit(*root_.Child(i));
        }
        CheckOverlaps();
        // The list is moved out, so a Walk is good for a single Run.
        return std::move(findings_);
    }

private:
    void Visit(const Node& node) {
        if (!node.ActiveInHierarchy() || node.IsDestroying()) {
            return;
        }
        if (const auto* rectTransform = node.GetComponent<RectTransform>()) {
            const UiRect rect = rectTransform->WorldRect();
            for (const Text* text : node.GetComponents<Text>()) {
                if (text->Enabled()) {
                    CheckText(*text, rect);
                }
            }
            if (TakesPresses(node)) {
                hits_.push_back({&node, rect, node.GetComponent<Button>() != nullptr});
            }
        }
        for (std::size_t i = 0; i < node.ChildCount(); ++i) {
            Visit(*node.Child(i));
        }
    }

    void CheckText(const Text& text, const UiRect& rect) {
        // An empty or fully transparent text draws nothing that could be cut.
        if (text.GetText().empty() || text.color.w <= 0.0f) {
            return;
        }
        const Vec2 box = rect.Size();
        // Measured at the size it is really drawn at, so a best-fit text is reported only when
        // shrinking did not help.
        const float size = DrawnFontSize(text, box, measure_);
        const Vec2 block = measure_(text.GetText(), size, text.bold);
        const std::string name = PathOf(text.GetNode(), root_);
        if (!BlockFits(block, box)) {
            findings_.push_back(
                {LayoutFinding::Kind::ClippedText,
                 fmt::format("text '{}' (\"{}\") needs {:.0f} x {:.0f} at size {:.1f} but has "
                             "{:.0f} x {:.0f}",
                             name, text.GetText(), block.x, block.y, size, box.x, box.y)});
        }
        // Where the block is drawn: aligned in the rectangle, centred vertically.
        float left = rect.Center().x - block.x * 0.5f;
        // With a rectangle from x 100 to 200 and a block 140 wide, centred text runs from 80 to
        // 220, left-aligned from 100 to 240 and right-aligned from 60 to 200. A text too wide for
        // its rectangle can thus leave the canvas on either side.
        if (text.alignment == Text::Alignment::Left) {
            left = rect.min.x;
        } else if (text.alignment == Text::Alignment::Right) {
            left = rect.max.x - block.x;
        }
        const float bottom = rect.Center().y - block.y * 0.5f;
        const UiRect drawn{Vec2{left, bottom}, Vec2{left + block.x, bottom + block.y}};
        if (!Holds(canvasRect_, drawn)) {
            findings_.push_back(
                {LayoutFinding::Kind::OffCanvasText,
                 fmt::format("text '{}' (\"{}\") is drawn from ({:.0f}, {:.0f}) to ({:.0f}, "
                             "{:.0f}), past the canvas of {:.0f} x {:.0f}",
                             name, text.GetText(), drawn.min.x, drawn.min.y, drawn.max.x,
                             drawn.max.y, canvasRect_.max.x, canvasRect_.max.y)});
        }
    }

    void CheckOverlaps() {
        for (std::size_t a = 0; a < hits_.size(); ++a) {
            for (std::size_t b = a + 1; b < hits_.size(); ++b) {
                if (!MeantToOverlap(a, b)) {
                    const UiRect both = Intersection(hits_[a].rect, hits_[b].rect);
                    const Vec2 size = both.Size();
                    findings_.push_back(
                        {LayoutFinding::Kind::Overlap,
                         fmt::format("'{}' overlaps '{}' by {:.0f} x {:.0f}",
                                     PathOf(*hits_[b].node, root_), PathOf(*hits_[a].node, root_),
                                     size.x, size.y)});
                }
            }
        }
    }

    // a is drawn before b.
    bool MeantToOverlap(std::size_t a, std::size_t b) const {
        const HitElement& under = hits_[a];
        const HitElement& over = hits_[b];
        const Vec2 size = Intersection(under.rect, over.rect).Size();
        // Also true for elements that are apart or only touch, so the caller needs no separate
        // test for those.
        if (size.x <= kSlack || size.y <= kSlack) {
            return true;
        }
        if (IsAncestor(*under.node, *over.node)) {
            return true;
        }
        // The holder must not be a button: a small button lying wholly on a larger one is still
        // reported.
        if ((!under.button && Holds(under.rect, over.rect)) ||
            (!over.button && Holds(over.rect, under.rect))) {
            return true;
        }
        const UiRect both = Intersection(under.rect, over.rect);
        // Looks for a surface drawn after under that carries over and hides the shared area. It
        // must not be an ancestor of under as well, since a panel common to both lies beneath both
        // and hides neither.
        for (std::size_t k = a + 1; k < b; ++k) {
            const HitElement& between = hits_[k];
            if (!between.button && IsAncestor(*between.node, *over.node) &&
                !IsAncestor(*between.node, *under.node) && Holds(between.rect, both)) {
                return true;
            }
        }
        return false;
    }

    const Node& root_;
    UiRect canvasRect_;
    // Held by reference, which is enough because the Walk lives only within the CheckLayout call.
    const MeasureText& measure_;
    std::vector<HitElement> hits_;
    std::vector<LayoutFinding> findings_;
};

} // namespace

std::vector<LayoutFinding> CheckLayout(const Canvas& canvas, const MeasureText& measure) {
    return Walk(canvas, measure).Run();
}

} // namespace cw
