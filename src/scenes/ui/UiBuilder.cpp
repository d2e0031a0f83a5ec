/*
 * Creates child nodes under a parent and returns the component a caller is most likely to adjust
 * next. The image and text helpers start from AddRect or AddStretch, then go back through
 * GetNode() so that the graphic lands on the node that already carries the rectangle. AddButton
 * adds one more layer on top of AddImage, so a button is one node with three components.
 */
#include "scenes/ui/UiBuilder.h"

#include "platform/runtime/Node.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"

namespace cubeway::scenes::ui {

cw::RectTransform& AddRect(cw::Node& parent, const std::string& name, cw::Vec2 anchorPoint,
                           cw::Vec2 size, cw::Vec2 pos, cw::Vec2 pivot) {
    auto& rect = parent.CreateChild(name).AddComponent<cw::RectTransform>();
    rect.SetAnchor(anchorPoint);
    rect.pivot = pivot;
    rect.sizeDelta = size;
    rect.anchoredPosition = pos;
    return rect;
}

cw::RectTransform& AddStretch(cw::Node& parent, const std::string& name, float margin) {
    auto& rect = parent.CreateChild(name).AddComponent<cw::RectTransform>();
    rect.Stretch(margin);
    return rect;
}

cw::Image& AddImage(cw::Node& parent, const std::string& name, cw::SharedSprite sprite,
                    cw::Vec4 color, cw::Vec2 anchorPoint, cw::Vec2 size, cw::Vec2 pos) {
    // No pivot is passed, so pos places the image's centre: at kTopLeft, a 100 x 100 image at (60,
    // -60) spans 10 to 110 units in from the left and top edges.
    cw::Node& node = AddRect(parent, name, anchorPoint, size, pos).GetNode();
    return node.AddComponent<cw::Image>(std::move(sprite), color);
}

cw::Image& AddBackground(cw::Node& parent, const std::string& name, cw::SharedSprite sprite,
                         cw::Vec4 color, float margin) {
    cw::Node& node = AddStretch(parent, name, margin).GetNode();
    return node.AddComponent<cw::Image>(std::move(sprite), color);
}

cw::Text& AddText(cw::Node& parent, const std::string& name, const std::string& text,
                  float fontSize, cw::Vec4 color, cw::Vec2 anchorPoint, cw::Vec2 size, cw::Vec2 pos,
                  cw::Text::Alignment alignment, bool bold) {
    cw::Node& node = AddRect(parent, name, anchorPoint, size, pos).GetNode();
    auto& label = node.AddComponent<cw::Text>(text, fontSize, color);
    label.alignment = alignment;
    label.bold = bold;
    return label;
}

cw::Button& AddButton(cw::Node& parent, const std::string& name, cw::SharedSprite sprite,
                      cw::Vec4 color, cw::Vec2 anchorPoint, cw::Vec2 size, cw::Vec2 pos) {
    cw::Image& image = AddImage(parent, name, std::move(sprite), color, anchorPoint, size, pos);
    auto& button = image.GetNode().AddComponent<cw::Button>();
    // Ties the button to the image on its own node; the caller gets only the button back and
    // reaches the image through this field.
    button.targetGraphic = &image;
    return button;
}

} // namespace cubeway::scenes::ui
