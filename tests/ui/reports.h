// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

// Watches for error reports while a test runs: records each one as it opens, then lets the test
// act on it (by default, press OK).
class Reports {
public:
    struct Report {
        std::string title;
        std::string text;
        QMessageBox::Icon icon;
        int buttons;
        bool modal;
    };

    // Called with each new box and the number open; returns whether to press OK now.
    std::function<bool(QMessageBox*, int)> onOpen;

    Reports() {
        m_poll.setInterval(5);
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start();
    }

    const std::vector<Report>& seen() const { return m_seen; }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& r : m_seen)
            out.push_back(r.text);
        return out;
    }
    static std::vector<QMessageBox*> open() {
        std::vector<QMessageBox*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
                boxes.push_back(box);
        return boxes;
    }
    static void pressOk(QMessageBox* box) { box->button(QMessageBox::Ok)->click(); }

private:
    void poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes of successive reports may share an address, so each is marked as seen.
        if (!box || box->property("seenByTest").toBool())
            return;
        box->setProperty("seenByTest", true);
        m_seen.push_back({box->windowTitle().toStdString(), box->text().toStdString(), box->icon(),
                          static_cast<int>(box->buttons().size()),
                          box->windowModality() == Qt::ApplicationModal});
        const int depth = static_cast<int>(open().size());
        // Acting from a fresh call keeps this timer free to notice boxes opened meanwhile.
        QTimer::singleShot(0, [this, box, depth] {
            if (!onOpen || onOpen(box, depth))
                pressOk(box);
        });
    }

    QTimer m_poll;
    std::vector<Report> m_seen;
};
