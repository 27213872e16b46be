// The remote phonebooks' tree: nodes with ordered children, every node also
// found by its key in a hash map. The tree takes no lock; its owner does.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace NS_DIRECTORY {

struct str_hash {
    uint32_t operator()(const std::string& key) const { return (*this)(std::string_view(key)); }
    uint32_t operator()(const char* key) const { return (*this)(std::string_view(key)); }
    uint32_t operator()(std::string_view key) const {
        uint32_t h = 0;
        for (unsigned char b : key) h = h * 5u + b;
        return h;
    }
};

// A map key: a view of the key text a node holds. The view is mutable so an
// entry made with a view of the caller's text can be pointed at the node's own
// copy of the same text once the node exists: one look-up per add.
struct TinyKeyView {
    mutable std::string_view text;
    bool operator==(const TinyKeyView& o) const { return text == o.text; }
};

struct tiny_key_hash {
    uint32_t operator()(const TinyKeyView& key) const { return str_hash()(key.text); }
};

template <typename T, typename K>
class TinyTree {
public:
    class TinyNode;
    // Keyed by a view of each node's own key, so a node's key is stored once.
    typedef std::unordered_map<TinyKeyView, TinyNode*, tiny_key_hash> NodeMap;

    class TinyNode {
    public:
        TinyNode(TinyTree* tree, const T& data, const K& key) : m_pTree(tree), m_data(data), m_key(key) {}
        TinyNode(TinyTree* tree, T&& data, const K& key) : m_pTree(tree), m_data(std::move(data)), m_key(key) {}
        TinyNode(TinyTree* tree, T&& data, K&& key) : m_pTree(tree), m_data(std::move(data)), m_key(std::move(key)) {}
        ~TinyNode() { RemoveChildren(); }
        TinyNode(const TinyNode&) = delete;
        TinyNode& operator=(const TinyNode&) = delete;

        T* GetData() { return &m_data; }
        const K& GetKey() const { return m_key; }
        TinyNode* GetParent() { return m_pParent; }
        void SetParent(TinyNode* parent) { m_pParent = parent; }
        TinyNode* GetSelf() { return this; }
        std::vector<TinyNode*>& GetChildren() { return m_children; }
        int GetChildCount() const { return (int)m_children.size(); }
        TinyNode* GetChild(int index) {
            return index < 0 || index >= GetChildCount() ? nullptr : m_children[index];
        }
        // True when node lies below this one.
        bool IsChild(const TinyNode* node) const {
            if (!node) return false;
            for (const TinyNode* p = node->m_pParent; p; p = p->m_pParent)
                if (p == this) return true;
            return false;
        }
        void AddChild(const T& data, const K& key) { AddChild(T(data), key); }
        void AddChild(T&& data, const K& key) {
            TinyNode* child = new TinyNode(m_pTree, std::move(data), key);
            child->m_pParent = this;
            m_children.push_back(child);
            m_pTree->m_nodes.emplace(TinyKeyView{child->m_key}, child);
        }
        // AddChild unless the tree has the key already. The new child, or null
        // when refused (data untouched).
        TinyNode* TryAddChild(T&& data, const K& key) {
            std::pair<typename NodeMap::iterator, bool> slot = m_pTree->m_nodes.emplace(TinyKeyView{key}, nullptr);
            if (!slot.second) return nullptr;
            // Copied first: key may be a part of data.
            TinyNode* child = new TinyNode(m_pTree, std::move(data), K(key));
            child->m_pParent = this;
            m_children.push_back(child);
            slot.first->first.text = child->m_key;
            slot.first->second = child;
            return child;
        }
        void RemoveChildren() {
            for (TinyNode*& child : m_children) {
                typename NodeMap::iterator it = m_pTree->m_nodes.find(TinyKeyView{child->m_key});
                if (it != m_pTree->m_nodes.end() && it->second == child) m_pTree->m_nodes.erase(it);
                delete child;
                child = nullptr;
            }
            m_children.clear();
        }

    private:
        std::vector<TinyNode*> m_children;
        TinyNode* m_pParent = nullptr;
        TinyTree* m_pTree;
        T m_data;
        K m_key;
    };

    class iterator {
    public:
        iterator(typename NodeMap::iterator pos, TinyTree* tree) : m_pos(pos), m_pTree(tree) {}
        iterator& operator++() {
            ++m_pos;
            return *this;
        }
        bool operator!=(const iterator& o) const { return m_pos != o.m_pos; }
        T& operator*() { return *m_pos->second->GetData(); }
        TinyNode* operator->() { return m_pos == m_pTree->m_nodes.end() ? nullptr : m_pos->second; }

    private:
        typename NodeMap::iterator m_pos;
        TinyTree* m_pTree;
    };

    TinyTree() = default;
    TinyTree(const TinyTree&) = delete;
    TinyTree& operator=(const TinyTree&) = delete;
    ~TinyTree() { delete m_pRoot; }

    TinyNode* GetRoot() { return m_pRoot; }
    void SetRoot(const T& data, const K& key) {
        if (m_pRoot) {
            typename NodeMap::iterator it = m_nodes.find(TinyKeyView{m_pRoot->GetKey()});
            if (it != m_nodes.end() && it->second == m_pRoot) m_nodes.erase(it);
            delete m_pRoot;
        }
        m_pRoot = new TinyNode(this, data, key);
        m_nodes.emplace(TinyKeyView{m_pRoot->GetKey()}, m_pRoot);
    }
    TinyNode* Find(const K& key) {
        typename NodeMap::iterator it = m_nodes.find(TinyKeyView{key});
        return it == m_nodes.end() ? nullptr : it->second;
    }
    iterator begin() { return iterator(m_nodes.begin(), this); }
    iterator end() { return iterator(m_nodes.end(), this); }

private:
    NodeMap m_nodes;
    TinyNode* m_pRoot = nullptr;
};

}  // namespace NS_DIRECTORY
