// A small map that keeps its entries in the order of insertion, as the profile files do.
#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace trelvo {

template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    iterator begin() { return items_.begin(); }
    iterator end() { return items_.end(); }
    const_iterator begin() const { return items_.begin(); }
    const_iterator end() const { return items_.end(); }
    size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    void clear() { items_.clear(); }

    const V* find(const K& key) const {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const value_type& e) { return e.first == key; });
        return it == items_.end() ? nullptr : &it->second;
    }
    V* find(const K& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    bool contains(const K& key) const { return find(key) != nullptr; }

    /// Replaces the value in its place, or appends a new entry at the end.
    V& set(const K& key, V value) {
        if (V* v = find(key)) return *v = std::move(value);
        return items_.emplace_back(key, std::move(value)).second;
    }

    bool erase(const K& key) {
        auto it = std::find_if(items_.begin(), items_.end(),
                               [&](const value_type& e) { return e.first == key; });
        if (it == items_.end()) return false;
        items_.erase(it);
        return true;
    }

    friend bool operator==(const OrderedMap&, const OrderedMap&) = default;

private:
    std::vector<value_type> items_;
};

}  // namespace trelvo
