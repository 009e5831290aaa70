// A small map that keeps its entries in the order of insertion, as the profile files do.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace trelvo {

/// Look-ups and insertions at the end cost constant time (a hash index beside the entries),
/// so that building a table of n entries is linear in n; erasing costs linear time.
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
    void clear() {
        items_.clear();
        index_.clear();
    }

    const V* find(const K& key) const {
        const auto it = index_.find(key);
        return it == index_.end() ? nullptr : &items_[it->second].second;
    }
    V* find(const K& key) { return const_cast<V*>(std::as_const(*this).find(key)); }
    bool contains(const K& key) const { return index_.count(key) != 0; }

    /// Replaces the value in its place, or appends a new entry at the end.
    V& set(const K& key, V value) {
        if (V* v = find(key)) return *v = std::move(value);
        index_.emplace(key, items_.size());
        return items_.emplace_back(key, std::move(value)).second;
    }

    /// Gives the entry of from the key to, in its place; false when from is missing or to is
    /// taken by another entry.
    bool rename(const K& from, const K& to) {
        const auto it = index_.find(from);
        if (it == index_.end() || (index_.count(to) != 0 && !(from == to))) return false;
        const size_t at = it->second;
        index_.erase(it);
        index_[to] = at;
        items_[at].first = to;
        return true;
    }

    bool erase(const K& key) {
        const auto it = index_.find(key);
        if (it == index_.end()) return false;
        const size_t at = it->second;
        index_.erase(it);
        items_.erase(items_.begin() + std::ptrdiff_t(at));
        for (size_t i = at; i < items_.size(); ++i) index_[items_[i].first] = i;
        return true;
    }

    friend bool operator==(const OrderedMap& a, const OrderedMap& b) {
        return a.items_ == b.items_;
    }

private:
    std::vector<value_type> items_;
    std::unordered_map<K, size_t> index_;
};

}  // namespace trelvo
