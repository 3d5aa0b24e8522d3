#include "toolkit/item_model.h"

#include "toolkit/qt_convert.h"

#include "tasks/exceptions.h"

int ItemModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_strings.Count();
}

QVariant ItemModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_strings.Count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return FromBytes(m_strings.Items()[static_cast<size_t>(index.row())]);
    return {};
}

void ItemModel::InsertItem(int32_t index, std::string item) {
    if (m_strings.Count() >= m_strings.Capacity())
        throw EOutOfResources("Unable to insert a line");
    const int32_t row = index < 0 || index > m_strings.Count() ? m_strings.Count() : index;
    beginInsertRows({}, row, row);
    try {
        m_strings.Insert(row, std::move(item));
    } catch (...) {
        // Out of memory half-way: the views start again from what the list really holds.
        endInsertRows();
        beginResetModel();
        endResetModel();
        throw;
    }
    endInsertRows();
}

void ItemModel::DeleteItem(int32_t index) {
    if (index < 0 || index >= m_strings.Count())
        return;
    beginRemoveRows({}, index, index);
    m_strings.Delete(index);
    endRemoveRows();
}

bool ItemModel::ReplaceAll(std::vector<std::string> items) {
    if (items == m_strings.Items())
        return false;
    beginResetModel();
    m_strings.Assign(std::move(items));
    endResetModel();
    return true;
}
