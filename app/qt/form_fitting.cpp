#include "app/qt/form_fitting.h"

#include <QFontMetrics>
#include <QWidget>
#include <cmath>
#include <cstdlib>

#include "app/core/form_fitting.h"

namespace krt40 {
namespace {

QFont WithHeight(QFont font, int fontHeight) {
    font.setPixelSize(std::max(1, std::abs(fontHeight)));
    return font;
}

}  // namespace

void FitFormToDensity(QWidget& form, const TFormDescription& description, double logicalDpi) {
    const TFittedForm fitted = FitForm(
        description, static_cast<int>(std::lround(logicalDpi)),
        [&](int fontHeight) { return QFontMetrics(WithHeight(form.font(), fontHeight)).height(); });
    form.setFont(WithHeight(form.font(), fitted.FontHeight));
    form.setFixedSize(fitted.ClientWidth, fitted.ClientHeight);
    for (std::size_t i = 0; i < description.Controls.size(); ++i) {
        const TControlDescription& control = description.Controls[i];
        auto* child = form.findChild<QWidget*>(
            QString::fromUtf8(control.Name.data(), static_cast<qsizetype>(control.Name.size())),
            Qt::FindDirectChildrenOnly);
        const TBounds& b = fitted.Controls[i].Bounds;
        child->setGeometry(b.Left, b.Top, b.Width, b.Height);
        if (control.Font) {
            child->setFont(WithHeight(child->font(), fitted.Controls[i].FontHeight));
        }
        if (control.AutoSize) {
            child->adjustSize();
        }
    }
}

}  // namespace krt40
