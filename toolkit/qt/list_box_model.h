// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tasks/string_list.h"

#include <QAbstractListModel>

// The list box's rows: byte strings, turned into text only for the rows being drawn or read out.
class ListBoxModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const StringList& Strings() const { return m_strings; }
    void InsertItem(int32_t index, std::string_view item);
    void DeleteItem(int32_t index);
    void MoveItem(int32_t from, int32_t to);
    // Replaces every row with the lines of a file's bytes, keeping the rows when the bytes are
    // those they were loaded from; raises EOutOfResources when not all lines found room.
    void Load(std::string bytes);
    // The rows were just saved as this text; it becomes their block of bytes.
    void Adopt(std::string text) { m_strings.Adopt(std::move(text)); }

private:
    friend class ToolkitTesting;
    StringList m_strings;
    mutable int m_dataCalls = 0;
};
