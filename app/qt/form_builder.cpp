// SPDX-License-Identifier: MIT
#include "app/qt/form_builder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <limits>
#include <utility>

#include "app/qt/focus_frame_button.h"
#include "app/qt/form_fitting.h"
#include "app/qt/text_conversion.h"

namespace krt40 {
namespace {

QColor ToQColor(TColor color) {
    return QColor(color.Red, color.Green, color.Blue);
}

// Every state of the widget shows the same colour.
void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color) {
    // Starts from the widget's current palette, so roles set earlier stay: a label can get its
    // text colour first and its background later.
    QPalette palette = widget.palette();
    palette.setColor(role, ToQColor(color));
    widget.setPalette(palette);
}

QFont ToQFont(const TResolvedFont& font) {
    QFont out = FontOfHeight(font.Face, font.Height);
    out.setBold(font.Bold);
    return out;
}

// The form becomes each control's parent and so deletes it; the caller sets name, font, colours
// and place.
QWidget* CreateControl(QWidget& form, const TResolvedControl& control) {
    switch (control.Kind) {
        case TControlKind::Image: {
            auto* image = new QLabel(&form);
            image->setScaledContents(false);
            image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return image;
        }
        case TControlKind::Button: {
            auto* button = new TFocusFrameButton(ToQString(control.Text), &form);
            button->setDefault(control.Default);
            return button;
        }
        case TControlKind::Edit: {
            auto* edit = new QLineEdit(ToQString(control.Text), &form);
            // The fields take any text; the command reads it as it stands.
            edit->setMaxLength(std::numeric_limits<int>::max());
            return edit;
        }
        // Both kinds leave the switch for the plain text label below it; with no default case, a
        // compiler can warn of a kind left out.
        case TControlKind::Label:
        case TControlKind::StaticText:
            break;
    }
    return new QLabel(ToQString(control.Text), &form);
}

}  // namespace

TFormControls BuildForm(QWidget& form, const TResolvedForm& resolved) {
    form.setObjectName(ToQString(resolved.Name));
    form.setWindowTitle(ToQString(resolved.Caption));
    form.setFixedSize(resolved.ClientWidth, resolved.ClientHeight);
    SetColor(form, QPalette::Window, resolved.Color);
    form.setAutoFillBackground(true);
    // Set before any child exists, so no child lays out its text twice.
    form.setFont(ToQFont(resolved.Font));

    // Kept in the order of resolved.Controls, because the tab order below picks widgets by their
    // index there.
    std::vector<QWidget*> widgets;
    for (const TResolvedControl& control : resolved.Controls) {
        QWidget* widget = widgets.emplace_back(CreateControl(form, control));
        widget->setObjectName(ToQString(control.Name));
        if (!control.FormFont) {
            // A control without a font of its own is left alone and inherits the form's.
            widget->setFont(ToQFont(control.Font));
        }
        if (control.TextColor) {
            SetColor(*widget, QPalette::WindowText, *control.TextColor);
        }
        const TBounds& b = control.Bounds;
        widget->setGeometry(b.Left, b.Top, b.Width, b.Height);
        // Comes after the font and the bounds: the size is worked out from the text in its final
        // font and replaces the given width and height, while the top left corner stays.
        if (control.AutoSize) {
            widget->adjustSize();
        }
        if (control.Background) {
            SetColor(*widget, QPalette::Window, *control.Background);
            // Without this a child label leaves its background unpainted and the form's colour
            // shows through.
            widget->setAutoFillBackground(true);
        }
        if (!control.TabIndex) {
            // Takes the control out of the tab chain and also keeps a click from focusing it.
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    // Links neighbours in sequence, each call building on the one before: an order of 2, 0, 1
    // links 2 to 0, then 0 to 1. With fewer than two entries nothing is linked.
    for (std::size_t i = 1; i < resolved.TabOrder.size(); ++i) {
        QWidget::setTabOrder(widgets[resolved.TabOrder[i - 1]], widgets[resolved.TabOrder[i]]);
    }
    return {resolved, std::move(widgets)};
}

}  // namespace krt40
