#pragma once
// A map from wide-string keys to values, with chained hash buckets. Holds a
// control's custom attributes, which are few; a found entry moves to the
// front of its bucket so that repeated look-ups of the same key stay short.
#include <memory>
#include <utility>
#include <vector>

#include "skinui/base/ui_string.h"

namespace SkinUI {

// h = h * 33 + character, over the characters from the last to the first,
// unsigned 32-bit, starting at 0. A null key hashes as the empty one.
unsigned UIStringHash(const wchar_t* key);

template <class T>
class CUIStringMap {
 public:
  static constexpr int kMinBuckets = 16;

  explicit CUIStringMap(int buckets = 83)
      : buckets_(static_cast<size_t>(buckets > kMinBuckets ? buckets : kMinBuckets)) {}
  ~CUIStringMap() { RemoveAll(); }
  CUIStringMap(const CUIStringMap&) = delete;
  CUIStringMap& operator=(const CUIStringMap&) = delete;

  static unsigned Hash(const wchar_t* key) { return UIStringHash(key); }
  int GetBucketCount() const { return static_cast<int>(buckets_.size()); }
  int GetSize() const { return count_; }

  // Null when absent.
  T* Find(const wchar_t* key, bool moveToFront = true) {
    std::unique_ptr<Node>& head = Bucket(key);
    std::unique_ptr<Node>* link = &head;
    while (*link) {
      if ((*link)->key == Key(key)) {
        if (moveToFront && link != &head) {
          std::unique_ptr<Node> node = std::move(*link);
          *link = std::move(node->next);
          node->next = std::move(head);
          head = std::move(node);
          return &head->value;
        }
        return &(*link)->value;
      }
      link = &(*link)->next;
    }
    return nullptr;
  }

  // False, and the map unchanged, when the key is already present.
  bool Insert(const wchar_t* key, T value) {
    if (Find(key, false)) return false;
    PushFront(key, std::move(value));
    return true;
  }

  // Inserts or replaces; returns the stored value.
  T* Set(const wchar_t* key, T value) {
    if (T* present = Find(key)) {
      *present = std::move(value);
      return present;
    }
    return &PushFront(key, std::move(value));
  }

  bool Remove(const wchar_t* key) {
    std::unique_ptr<Node>* link = &Bucket(key);
    while (*link) {
      if ((*link)->key == Key(key)) {
        std::unique_ptr<Node> node = std::move(*link);
        *link = std::move(node->next);
        --count_;
        return true;
      }
      link = &(*link)->next;
    }
    return false;
  }

  void RemoveAll() {
    // Unlinks node by node: a long chain must not recurse through the
    // owners' destructors.
    for (std::unique_ptr<Node>& head : buckets_) {
      while (head) head = std::move(head->next);
    }
    count_ = 0;
  }

  // f(const CUIString& key, T& value) for every entry, bucket by bucket. f
  // must not add or remove entries.
  template <class F>
  void ForEach(F f) {
    for (std::unique_ptr<Node>& head : buckets_) {
      for (Node* node = head.get(); node; node = node->next.get()) f(const_cast<const CUIString&>(node->key), node->value);
    }
  }

 private:
  struct Node {
    CUIString key;
    T value;
    std::unique_ptr<Node> next;
  };

  static const wchar_t* Key(const wchar_t* key) { return key ? key : L""; }
  std::unique_ptr<Node>& Bucket(const wchar_t* key) { return buckets_[Hash(key) % buckets_.size()]; }
  T& PushFront(const wchar_t* key, T value) {
    std::unique_ptr<Node>& head = Bucket(key);
    std::unique_ptr<Node> node(new Node{CUIString(Key(key)), std::move(value), std::move(head)});
    head = std::move(node);
    ++count_;
    return head->value;
  }

  std::vector<std::unique_ptr<Node>> buckets_;
  int count_ = 0;
};

}  // namespace SkinUI
