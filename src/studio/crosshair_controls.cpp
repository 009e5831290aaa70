/*
 * A panel of widgets that edits a codes::Crosshair. show_crosshair stores the value as shown_ and
 * sets every widget with its signals blocked. Each user edit copies shown_, applies one change and
 * hands the whole result to edited_. shown_ itself is not updated by an edit, so later edits build
 * on a change only once the owner passes it back through show_crosshair. Colour choices go through
 * the Dialogs object.
 */
#include "studio/crosshair_controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/dialogs.h"
#include "ui/theme.h"

namespace trelvo {

namespace {

/// The choices of the style and outline menus, in the order of their enums.
const QStringList style_names = {QStringLiteral("Cross"), QStringLiteral("T"),
                                 QStringLiteral("Dot Only"), QStringLiteral("Circle"),
                                 QStringLiteral("Square")};
const QStringList outline_names = {QStringLiteral("No Outline"), QStringLiteral("Outline"),
                                   QStringLiteral("Half Outline")};

// Keeps the alpha, unlike the colours show_colour builds from r, g and b alone.
QColor qcolour(codes::Rgba c) { return QColor(c.r, c.g, c.b, c.a); }

/// A colour button shows its colour as its fill; its name stays for the accessibility tools.
void show_colour(QPushButton* button, codes::Rgba c) {
    // The fill is always opaque, so the hue stays visible even at alpha 0. The alpha box shows the
    // alpha instead.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; border: 1px solid #555555; }")
            .arg(QColor(c.r, c.g, c.b).name()));
    button->setAccessibleDescription(QColor(c.r, c.g, c.b).name().toUpper());
}

QFont control_font() { return arial(11); }

// Created without a parent; it gets one when the layout is installed on the panel.
QComboBox* menu(const QString& name, const QString& caption, const QStringList& items, int width) {
    auto* m = new QComboBox;
    m->setObjectName(name);
    m->setAccessibleName(caption);
    m->addItems(items);
    m->setFont(control_font());
    m->setFixedWidth(width);
    m->setFocusPolicy(Qt::NoFocus);
    return m;
}

/// A spin box names its value in its prefix, which the accessibility tools read too.
QSpinBox* box(const QString& name, const QString& caption, int lo, int hi) {
    auto* b = new QSpinBox;
    b->setObjectName(name);
    b->setRange(lo, hi);
    // With the prefix the box reads "Gap 4", so no separate label is needed.
    b->setPrefix(caption + QLatin1Char(' '));
    b->setAccessibleName(caption);
    b->setFont(control_font());
    // Of the captions used, only "Thickness" is longer than six characters and gets 112 pixels.
    // "Length" has exactly six and gets 96.
    b->setFixedWidth(caption.size() > 6 ? 112 : 96);
    return b;
}

// The button has no text, so its name is given only by the tooltip and the accessible name.
QPushButton* colour_button(const QString& name, const QString& caption) {
    auto* b = new QPushButton;
    b->setObjectName(name);
    b->setFixedSize(24, 24);
    b->setToolTip(caption);
    b->setAccessibleName(caption);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

}  // namespace

CrosshairControls::CrosshairControls(Dialogs& dialogs,
                                     std::function<void(const codes::Crosshair&)> edited)
    : dialogs_(dialogs), edited_(std::move(edited)) {
    setObjectName(QStringLiteral("crosshair_panel"));
    // The panel keeps its room in the layout while hidden, so the widgets around it do not move.
    QSizePolicy keep = sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    setSizePolicy(keep);
    style_menu_ = menu(QStringLiteral("crosshair_style"), QStringLiteral("Style"), style_names, 96);
    length_box_ = box(QStringLiteral("crosshair_length"), QStringLiteral("Length"), 0,
                      codes::max_line_length);
    thickness_box_ = box(QStringLiteral("crosshair_thickness"), QStringLiteral("Thickness"),
                         codes::min_thickness, codes::max_thickness);
    gap_box_ =
        box(QStringLiteral("crosshair_gap"), QStringLiteral("Gap"), codes::min_gap, codes::max_gap);
    outline_menu_ =
        menu(QStringLiteral("crosshair_outline"), QStringLiteral("Outline"), outline_names, 110);
    outline_box_ = box(QStringLiteral("crosshair_outline_thickness"), QStringLiteral("Width"), 1,
                       codes::max_outline_thickness);
    outline_colour_button_ =
        colour_button(QStringLiteral("crosshair_outline_colour"), QStringLiteral("Outline Color"));
    dot_box_ = new QCheckBox(QStringLiteral("Dot"));
    dot_box_->setObjectName(QStringLiteral("crosshair_dot"));
    dot_box_->setFont(control_font());
    dot_box_->setFocusPolicy(Qt::NoFocus);
    colour_button_ = colour_button(QStringLiteral("crosshair_colour"), QStringLiteral("Color"));
    // The range 0 to 255 fits the colour's uint8_t alpha.
    alpha_box_ = box(QStringLiteral("crosshair_alpha"), QStringLiteral("Alpha"), 0, 255);

    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    // First line: style and line sizes. Second line: outline, dot and colours.
    const std::initializer_list<QWidget*> lines[] = {
        {style_menu_, length_box_, thickness_box_, gap_box_},
        {outline_menu_, outline_box_, outline_colour_button_, dot_box_, colour_button_,
         alpha_box_}};
    for (const auto& widgets : lines) {
        auto* line = new QHBoxLayout;
        line->setSpacing(8);
        for (QWidget* w : widgets) line->addWidget(w);
        rows->addLayout(line);
    }
    connect_controls();
}

void CrosshairControls::connect_controls() {
    using codes::Crosshair;
    using codes::CrosshairLines;
    // activated fires only on a user choice. The index becomes the enum directly, so the names'
    // order must match the enums.
    connect(style_menu_, &QComboBox::activated, this,
            [this](int i) { change([i](Crosshair& c) { c.style = codes::CrosshairStyle(i); }); });
    connect(outline_menu_, &QComboBox::activated, this,
            [this](int i) { change([i](Crosshair& c) { c.outline = codes::Outline(i); }); });
    // valueChanged also fires from setValue, which show_crosshair blocks.
    connect(outline_box_, &QSpinBox::valueChanged, this,
            [this](int v) { change([v](Crosshair& c) { c.outline_thickness = v; }); });
    const std::pair<QSpinBox*, int CrosshairLines::*> sizes[] = {
        {length_box_, &CrosshairLines::length},
        {thickness_box_, &CrosshairLines::thickness},
        {gap_box_, &CrosshairLines::gap}};
    // Each box carries its own pointer to member, so one lambda body serves length, thickness and
    // gap.
    for (const auto& [b, member] : sizes)
        connect(b, &QSpinBox::valueChanged, this, [this, member = member](int v) {
            change([member, v](Crosshair& c) {
                // A dot as large as the lines stays so when they change.
                if (member == &CrosshairLines::thickness && c.dot_size == c.lines.thickness)
                    c.dot_size = v;
                // Assigned after the dot check, which needs the old thickness. With thickness 2
                // and dot 2, a new thickness of 3 makes both 3. A dot of 4 stays 4.
                c.lines.*member = v;
            });
        });
    // Sets only the main colour's alpha. The outline colour's alpha is left as it is.
    connect(alpha_box_, &QSpinBox::valueChanged, this,
            [this](int v) { change([v](Crosshair& c) { c.colour.a = std::uint8_t(v); }); });
    connect(dot_box_, &QCheckBox::toggled, this,
            [this](bool on) { change([on](Crosshair& c) { c.dot = on; }); });
    connect(colour_button_, &QPushButton::clicked, this, [this] { choose_colour(false); });
    connect(outline_colour_button_, &QPushButton::clicked, this, [this] { choose_colour(true); });
}

template <class Change>
void CrosshairControls::change(Change how) {
    codes::Crosshair c = shown_;
    how(c);
    edited_(c);
}

void CrosshairControls::choose_colour(bool outline) {
    const codes::Rgba now = outline ? shown_.outline_colour : shown_.colour;
    // The dialog starts from the current colour, alpha included.
    const std::optional<QColor> picked = dialogs_.choose_colour(
        this, outline ? QStringLiteral("Outline Color") : QStringLiteral("Crosshair Color"),
        qcolour(now));
    // A cancelled dialog changes nothing and calls no command.
    if (!picked) return;
    // Capturing by reference is enough here: change runs the lambda before returning.
    change([&](codes::Crosshair& c) {
        codes::Rgba& to = outline ? c.outline_colour : c.colour;
        // The dialog picks the hue; the alpha stays the layer's own.
        to = {std::uint8_t(picked->red()), std::uint8_t(picked->green()),
              std::uint8_t(picked->blue()), to.a};
    });
}

void CrosshairControls::show_crosshair(const codes::Crosshair& c) {
    shown_ = c;
    // Set without their commands: the values are the layer's own already.
    const QSignalBlocker blocks[] = {QSignalBlocker(style_menu_), QSignalBlocker(outline_menu_),
                                     QSignalBlocker(length_box_), QSignalBlocker(thickness_box_),
                                     QSignalBlocker(gap_box_),    QSignalBlocker(outline_box_),
                                     QSignalBlocker(alpha_box_),  QSignalBlocker(dot_box_)};
    // The casts rely on the menus' items being in enum order.
    style_menu_->setCurrentIndex(int(c.style));
    outline_menu_->setCurrentIndex(int(c.outline));
    length_box_->setValue(c.lines.length);
    thickness_box_->setValue(c.lines.thickness);
    gap_box_->setValue(c.lines.gap);
    outline_box_->setValue(c.outline_thickness);
    // The alpha box shows the main colour's alpha, the one its command edits.
    alpha_box_->setValue(c.colour.a);
    dot_box_->setChecked(c.dot);
    show_colour(colour_button_, c.colour);
    show_colour(outline_colour_button_, c.outline_colour);
}

}  // namespace trelvo
