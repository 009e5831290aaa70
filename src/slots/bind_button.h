// The bind button of a slot row: a push button whose caption, however long the key's name,
// fits inside its 60 pixels. Its text, tooltip and accessible name stay the whole caption;
// only the painted face is made smaller or elided.
#pragma once

#include <QFont>
#include <QPushButton>
#include <QSize>
#include <QString>

namespace trelvo {

/// The room kept free inside a bind button at each side, round its caption: the 2 px border
/// and 2 px of air, which a glyph drawn a pixel past its advance (as X11's hinting does at
/// the edge of "[MOUSE4]") does not cross.
inline constexpr int caption_margin = 4;

/// The face of a caption in a field of `field` pixels: on one line at the largest pixel size
/// from the font's own down to `readable` at which it fits; else on two lines, broken at the
/// space nearest the middle, at the largest size down to `smallest` at which both fit; else on
/// one line at `smallest`, elided in the middle if it must be.
struct FittedCaption {
    QFont font;
    QString text;  // lines separated by '\n'
};
FittedCaption fit_caption(const QString& caption, const QFont& font, QSize field,
                          int readable = 10, int smallest = 8);

class BindButton final : public QPushButton {
    Q_OBJECT
public:
    explicit BindButton(const QString& caption, QWidget* parent = nullptr);

    /// The whole caption; the tooltip shows it, and the note below it when there is one.
    void set_caption(const QString& caption);
    /// A line on the bind that the tooltip adds under the caption; empty for none.
    void set_note(const QString& note);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void update_tooltip();
    QString note_;
};

}  // namespace trelvo
