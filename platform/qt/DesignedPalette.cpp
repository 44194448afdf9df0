/*
 * Overwrites the designed roles in the active, inactive and disabled groups of a palette taken by
 * value, so the caller's own stays as it was. Roles not set here, the highlight among them, come
 * through from that palette.
 */
#include "platform/qt/DesignedPalette.h"

namespace {

// The classic bevels around a button face of (240, 240, 240).
const QColor kLight(255, 255, 255), kMidlight(227, 227, 227), kMid(160, 160, 160),
    kDark(160, 160, 160), kShadow(105, 105, 105), kButtonFace(240, 240, 240),
    kGrayText(109, 109, 109);

} // namespace

QPalette DesignedPalette(QPalette from, const DesignedColors& colors) {
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled controls differ in two roles of ground and text: Base turns to the button face,
        // and the three text roles to grey (109, 109, 109), whatever colors holds. Window keeps
        // the designed ground in every group.
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? kGrayText : colors.text;
        from.setColor(group, QPalette::Window, colors.window);
        from.setColor(group, QPalette::Base, disabled ? kButtonFace : colors.base);
        from.setColor(group, QPalette::AlternateBase, colors.base);
        from.setColor(group, QPalette::Button, kButtonFace);
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            from.setColor(group, role, text);
        from.setColor(group, QPalette::PlaceholderText, kGrayText);
        from.setColor(group, QPalette::Light, kLight);
        from.setColor(group, QPalette::Midlight, kMidlight);
        from.setColor(group, QPalette::Mid, kMid);
        from.setColor(group, QPalette::Dark, kDark);
        from.setColor(group, QPalette::Shadow, kShadow);
    }
    return from;
}
