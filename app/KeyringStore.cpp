/*
 * Keeps the login password in the desktop keyring as a core::IPasswordStore when the program is
 * built with libsecret. NewKeyringStore probes first and returns null unless a keyring answers, so
 * callers get either a working store or none. Read, Write and Remove all address one item, found
 * by a fixed attribute value. Read gives an empty string when nothing is stored or the lookup
 * fails. Errors from writing or removing are freed and otherwise dropped.
 */
#include "app/KeyringStore.h"

#include <cstdlib>

#ifdef ORV_HAVE_LIBSECRET
#include <libsecret/secret.h>
#endif

namespace orv::app {

#ifdef ORV_HAVE_LIBSECRET
namespace {

const SecretSchema* Schema()
{
    // The schema has one string attribute, "key". The entry with a null name ends the attribute
    // list.
    static const SecretSchema schema = {
        "org.orvenda.LoginPassword",
        SECRET_SCHEMA_NONE,
        {{"key", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Every call passes this same value for "key", so all three operations touch the one stored
// password.
constexpr const char* Key = "User Password";

class TKeyringStore : public core::IPasswordStore
{
public:
    std::string Read() override
    {
        GError* error = nullptr;
        gchar* password = secret_password_lookup_sync(Schema(), nullptr, &error, "key", Key, nullptr);
        // A failed lookup leaves password null, so the result falls back to an empty string.
        if (error)
            g_error_free(error);
        std::string result = password ? password : "";
        if (password)
            secret_password_free(password);
        return result;
    }
    void Write(const std::string& password) override
    {
        GError* error = nullptr;
        secret_password_store_sync(Schema(), SECRET_COLLECTION_DEFAULT, "Orvenda login password",
                                   password.c_str(), nullptr, &error, "key", Key, nullptr);
        if (error)
            g_error_free(error);
    }
    void Remove() override
    {
        GError* error = nullptr;
        secret_password_clear_sync(Schema(), nullptr, &error, "key", Key, nullptr);
        if (error)
            g_error_free(error);
    }
};

// A keyring answers only on a desktop session bus; without one nothing is
// tried, so headless runs never block on it.
bool KeyringRuns()
{
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error) {
        g_error_free(error);
        return false;
    }
    const bool running = service != nullptr;
    if (service)
        g_object_unref(service);
    if (!running)
        return false;
    // Reaching the service is not enough: a trial lookup that errors also counts as no keyring. A
    // lookup that simply finds no item raises no error and still passes.
    gchar* probe = secret_password_lookup_sync(Schema(), nullptr, &error, "key", Key, nullptr);
    if (probe)
        secret_password_free(probe);
    if (error) {
        g_error_free(error);
        return false;
    }
    return true;
}

} // namespace

std::unique_ptr<core::IPasswordStore> NewKeyringStore()
{
    if (!KeyringRuns())
        return nullptr;
    return std::make_unique<TKeyringStore>();
}

#else

std::unique_ptr<core::IPasswordStore> NewKeyringStore() { return nullptr; }

#endif

} // namespace orv::app
