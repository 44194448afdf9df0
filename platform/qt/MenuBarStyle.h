// The menu bar's style: the application's own, with the keyboard's way into the bar that desktop
// users expect (Alt alone puts the focus on the first title, the arrows move along the titles,
// Down or Enter opens one) and a frame in the text's colour around the title that holds the
// keyboard focus, so that the focus shows whatever the palette's highlight is. The captions' keys
// are underlined only while Alt is held, as on the desktops, so that the captions otherwise look
// as designed. Each bar and each of its menus has one of its own, which it owns.
#pragma once

#include <QPointer>
#include <QProxyStyle>

class MenuBarStyle : public QProxyStyle {
public:
    explicit MenuBarStyle(QWidget* shown);

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetAltHeld(bool held);

    QPointer<QWidget> shown_;
    bool altHeld_ = false;
};
