#pragma once

#include "tasks/string_list.h"

#include <QAbstractListModel>

// The list box's rows: byte strings, turned into text only for the rows being drawn or read out.
class ItemModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const StringList& Strings() const { return m_strings; }
    void InsertItem(int32_t index, std::string item);
    void DeleteItem(int32_t index);
    // Keeps the rows when the items are the same; tells whether they changed.
    bool ReplaceAll(std::vector<std::string> items);
    void SetCapacity(int32_t capacity) { m_strings = StringList(capacity); }
    int32_t Capacity() const { return m_strings.Capacity(); }

private:
    StringList m_strings;
};
