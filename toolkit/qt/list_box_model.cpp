// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/qt/list_box_model.h"

#include "toolkit/qt/qt_convert.h"

#include "tasks/exceptions.h"

int ListBoxModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_strings.Count();
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_strings.Count())
        return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        ++m_dataCalls;
        return FromBytes(m_strings.View(index.row()));
    }
    return {};
}

void ListBoxModel::InsertItem(int32_t index, std::string_view item) {
    m_strings.CheckRoom(item);
    const int32_t row = index < 0 || index > m_strings.Count() ? m_strings.Count() : index;
    beginInsertRows({}, row, row);
    try {
        m_strings.Insert(row, item);
    } catch (...) {
        // Out of memory: the views start again from what the list really holds.
        endInsertRows();
        beginResetModel();
        endResetModel();
        throw;
    }
    endInsertRows();
}

void ListBoxModel::DeleteItem(int32_t index) {
    if (index < 0 || index >= m_strings.Count())
        return;
    beginRemoveRows({}, index, index);
    m_strings.Delete(index);
    endRemoveRows();
}

void ListBoxModel::MoveItem(int32_t from, int32_t to) {
    if (from == to)
        return;
    m_strings.Get(from);
    const int32_t count = m_strings.Count();
    const int32_t destination = to < 0 || to >= count ? count : (from < to ? to + 1 : to);
    // Qt refuses exactly the moves that leave the order as it is.
    const bool moving = beginMoveRows({}, from, from, {}, destination);
    m_strings.Move(from, to);
    if (moving)
        endMoveRows();
}

void ListBoxModel::Load(std::string bytes) {
    if (m_strings.LoadedFrom(bytes))
        return;
    beginResetModel();
    bool refused = false;
    try {
        refused = m_strings.Load(std::move(bytes));
    } catch (...) {
        // The views must not be left half reset, whatever the load met.
        endResetModel();
        throw;
    }
    endResetModel();
    if (refused)
        StringList::RaiseNoRoom();
}
