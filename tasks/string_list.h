#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ordered items of the task list with the results of each operation at the edges: position
// -1, positions past the end and equal positions. It selects nothing and touches no file.
class StringList {
public:
    static constexpr int32_t MaxCount = INT32_MAX;

    explicit StringList(int32_t capacity = MaxCount) : m_capacity(capacity) {}

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    int32_t Capacity() const { return m_capacity; }
    // Raises EStringListError for a position that names no item.
    const std::string& Get(int32_t index) const;
    // Raises EOutOfResources, leaving the list as it was, when it can take no more.
    int32_t Add(std::string item);
    // Inserts before the position; Count or -1 appends.
    void Insert(int32_t index, std::string item);
    // Does nothing for a position that names no item.
    void Delete(int32_t index);
    void Move(int32_t from, int32_t to);
    void Assign(std::vector<std::string> items) { m_items = std::move(items); }
    const std::vector<std::string>& Items() const { return m_items; }

private:
    std::vector<std::string> m_items;
    int32_t m_capacity;
};
