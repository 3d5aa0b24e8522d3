#include "tasks/string_list.h"

#include "tasks/exceptions.h"

#include <new>
#include <stdexcept>

const std::string& StringList::Get(int32_t index) const {
    if (index < 0 || index >= Count())
        throw EStringListError(
            FormatMessage("List index out of bounds (%d)", {std::to_string(index)}));
    return m_items[static_cast<size_t>(index)];
}

int32_t StringList::Add(std::string item) {
    const int32_t index = Count();
    Insert(index, std::move(item));
    return index;
}

void StringList::Insert(int32_t index, std::string item) {
    if (Count() >= m_capacity)
        throw EOutOfResources("Unable to insert a line");
    if (index < 0 || index > Count())
        index = Count();
    try {
        m_items.insert(m_items.begin() + index, std::move(item));
    } catch (const std::bad_alloc&) {
        throw EOutOfResources("Unable to insert a line");
    } catch (const std::length_error&) {
        throw EOutOfResources("Unable to insert a line");
    }
}

void StringList::Delete(int32_t index) {
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

void StringList::Move(int32_t from, int32_t to) {
    if (from == to)
        return;
    std::string item = Get(from);
    Delete(from);
    Insert(to, std::move(item));
}
