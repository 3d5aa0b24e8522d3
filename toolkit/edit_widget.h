#pragma once

#include <QLineEdit>

class TEdit;

// The Qt entry box behind a TEdit: each key-down goes to the handler first, then to the editing.
class EditWidget : public QLineEdit {
public:
    explicit EditWidget(TEdit* owner) : m_owner(owner) {}

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    TEdit* m_owner;
};
