#pragma once
// Minimal ordered lists shared by the channel store and the instruments: a count and a
// contiguous array. Storage grows geometrically; order and contents are what the callers see.
#include <cstddef>
#include <cstdint>
#include <vector>

template <class T>
class TPtrList
{
public:
    int Count() const { return int(m_items.size()); }
    T *operator[](int i) const { return m_items[std::size_t(i)]; }
    void Add(T *item) { m_items.push_back(item); }
    void Clear() { m_items.clear(); }
    // Removes every occurrence of item; order of the rest is kept.
    void Remove(const T *item)
    {
        std::erase_if(m_items, [item](const T *p) { return p == item; });
    }
    bool Contains(const T *item) const
    {
        for (T *p : m_items)
            if (p == item)
                return true;
        return false;
    }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T *> m_items;
};

class TIntList
{
public:
    int Count() const { return int(m_items.size()); }
    int32_t operator[](int i) const { return m_items[std::size_t(i)]; }
    void Add(int32_t v) { m_items.push_back(v); }
    void Clear() { m_items.clear(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<int32_t> m_items;
};
