// SPDX-License-Identifier: MIT
#include "app/qt/form_builder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <vector>

#include "app/qt/form_fitting.h"

namespace krt40 {
namespace {

QColor ToQColor(TColor color) {
    return QColor(color.Red, color.Green, color.Blue);
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Every state of the widget shows the same colour.
void SetColor(QWidget& widget, QPalette::ColorRole role, TColor color) {
    QPalette palette = widget.palette();
    palette.setColor(role, ToQColor(color));
    widget.setPalette(palette);
}

QWidget* CreateControl(QWidget& form, const TControlDescription& control) {
    switch (control.Kind) {
        case TControlKind::Image: {
            auto* image = new QLabel(&form);
            image->setScaledContents(false);
            image->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return image;
        }
        case TControlKind::Button: {
            auto* button = new QPushButton(ToQString(control.Text), &form);
            button->setDefault(control.Default);
            return button;
        }
        case TControlKind::Edit: {
            auto* edit = new QLineEdit(ToQString(control.Text), &form);
            // The fields take any text; the command reads it as it stands.
            edit->setMaxLength(std::numeric_limits<int>::max());
            return edit;
        }
        case TControlKind::Label:
        case TControlKind::StaticText:
            break;
    }
    return new QLabel(ToQString(control.Text), &form);
}

}  // namespace

void BuildForm(QWidget& form, const TFormDescription& description, const TFittedForm& fitted) {
    form.setObjectName(ToQString(description.Name));
    form.setWindowTitle(ToQString(description.Caption));
    form.setFixedSize(fitted.ClientWidth, fitted.ClientHeight);
    SetColor(form, QPalette::Window, description.Color);
    form.setAutoFillBackground(true);
    // Set before any child exists, so no child lays out its text twice.
    form.setFont(FontOfHeight(description.Font.Face, fitted.FontHeight));

    std::vector<std::pair<int, QWidget*>> tabStops;
    for (std::size_t i = 0; i < description.Controls.size(); ++i) {
        const TControlDescription& control = description.Controls[i];
        const TFittedControl& place = fitted.Controls[i];
        QWidget* widget = CreateControl(form, control);
        widget->setObjectName(ToQString(control.Name));
        if (control.Font) {
            QFont font = FontOfHeight(control.Font->Face, place.FontHeight);
            font.setBold(control.Font->Bold);
            widget->setFont(font);
            if (control.Font->Color) {
                SetColor(*widget, QPalette::WindowText, *control.Font->Color);
            }
        }
        const TBounds& b = place.Bounds;
        widget->setGeometry(b.Left, b.Top, b.Width, b.Height);
        if (control.AutoSize) {
            widget->adjustSize();
        }
        if (control.Opaque) {
            SetColor(*widget, QPalette::Window,
                     control.ParentColor ? description.Color : control.OwnColor);
            widget->setAutoFillBackground(true);
        }
        if (control.TabStop && control.TabOrder) {
            tabStops.emplace_back(*control.TabOrder, widget);
        } else {
            widget->setFocusPolicy(Qt::NoFocus);
        }
    }
    std::ranges::sort(tabStops, {}, &std::pair<int, QWidget*>::first);
    for (std::size_t i = 1; i < tabStops.size(); ++i) {
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);
    }
}

}  // namespace krt40
