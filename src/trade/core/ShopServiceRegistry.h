#pragma once

// The services of the business object, one per type. A subsystem adds a
// service (with its own settings group) without a member of TShop, so adding
// one neither edits Shop.h nor recompiles the code that includes it; code
// reaches it by its type: MainShop->Service<TShopRightsIds>().
//
// TShop::Service<T>() makes a service on first use: from the business object
// when T takes one (T(TShop&)), else by default. A service that reads
// settings (ReadSettings(TcsCommonSetting&)) reads them when it is made and
// again whenever the business object reloads the common settings.

#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

class TShopServiceRegistry {
public:
    // The service of type T; null when none is there.
    template <class T>
    T* Find() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second.object.get());
    }
    // Puts an owned service in place of the one before; Reload (when given)
    // reads its settings.
    template <class T>
    T& Put(std::unique_ptr<T> Service, std::function<void()> Reload = {}) {
        T& service = *Service;
        services_[std::type_index(typeid(T))] = {std::shared_ptr<void>(std::move(Service)), std::move(Reload)};
        return service;
    }
    // A service someone else owns; null takes it back.
    template <class T>
    void Attach(T* Service) {
        if (!Service) {
            services_.erase(std::type_index(typeid(T)));
            return;
        }
        services_[std::type_index(typeid(T))] = {std::shared_ptr<void>(Service, [](void*) {}), {}};
    }
    // Every service reads its settings again.
    void ReloadSettings() {
        for (auto& [type, entry] : services_)
            if (entry.reload) entry.reload();
    }
    size_t Count() const { return services_.size(); }

private:
    struct Entry {
        std::shared_ptr<void> object;
        std::function<void()> reload;
    };
    std::map<std::type_index, Entry> services_;
};
