// A multi-line text field that is never shown: it only holds a text, byte for
// byte (a query with its CR LF line breaks), between the handlers of a dialog.
#pragma once

#include <QWidget>

#include <string>

namespace pellmor::ui {

class HiddenMemo : public QWidget {
public:
    HiddenMemo(const QString& name, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(name);
        hide();
    }

    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    void clear() { text_.clear(); }

private:
    std::string text_;
};

} // namespace pellmor::ui
