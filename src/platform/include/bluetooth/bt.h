// The Bluetooth stack library: one adapter (a USB dongle), its database of
// known devices, scanning and the stack's events. The stack reports events to
// the callback registered by bt_init, on a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>

// An instance of the stack (an adapter); 0 is none.
typedef uint32_t BT_INSTANCE;

// Device classes as bt_dev_get_type reports them.
enum BT_DEVICE_TYPE { BT_DEVICE_UNKNOWN = 0, BT_DEVICE_HEADSET = 5 };

// Events, with their names as the logs show them.
#define BT_EVENT_LIST(X)                  \
    X(BT_ADAPTER_ADDED, 0x10000)          \
    X(BT_ADAPTER_REMOVED, 0x10001)        \
    X(BT_FOUND_DEV, 0x20002)              \
    X(BT_CREATE_DEV, 0x20003)             \
    X(BT_REQ_PIN, 0x20004)                \
    X(BT_PIN_CONFIRM, 0x20005)            \
    X(BT_PAIR_CANCEL, 0x20006)            \
    X(BT_AUTHORIZE, 0x20007)              \
    X(BT_DEV_DISCONNECT_REQUESTED, 0x30001) \
    X(BT_DEV_PROPERTY_CHANGED, 0x30002)   \
    X(BT_FOUND_DEV_DISAPPEARED, 0x30003)  \
    X(BT_DEV_PAIR_CHANGED, 0x30004)       \
    X(BT_PF_HS_DISCONNECTED, 0x40001)     \
    X(BT_PF_HS_ANSWER_REQUEST, 0x40002)   \
    X(BT_PF_HS_CALL_TERMINATED, 0x40003)  \
    X(BT_PF_HS_SPK_GAIN, 0x40004)         \
    X(BT_PF_HS_MIC_GAIN, 0x40005)         \
    X(BT_PF_HS_CONNECTED, 0x40006)        \
    X(BT_PF_HS_CALL_REDIAL, 0x40007)      \
    X(BT_PF_HS_CALL_ANSWER, 0x40008)

enum BT_EVENT : uint32_t {
#define BT_EVENT_ENUM(name, id) name = id,
    BT_EVENT_LIST(BT_EVENT_ENUM)
#undef BT_EVENT_ENUM
};

// The stack's record of one device (452 bytes). Texts are zero-padded but
// need not end inside their field.
struct BT_DEVICE_PROPERTY {
    char address[18];
    char name[66];
    uint32_t class_of_device;
    char alias[64];
    uint16_t vendor;
    uint16_t vendor_source;
    uint16_t product;
    uint16_t version;
    int32_t paired;
    int32_t trusted;
    int32_t blocked;
    int32_t connected;
    unsigned char reserved[276];
};

// An event: the raising instance, the event id and its payload. Most events
// carry a device property; BT_DEV_PAIR_CHANGED carries a paired flag followed
// by the MAC text.
struct BT_MSG {
    BT_INSTANCE bt_instance;
    uint32_t event;
    union {
        BT_DEVICE_PROPERTY property;
        struct {
            int32_t paired;
            char mac[448];
        } pair;
    } payload;
};

static_assert(sizeof(BT_DEVICE_PROPERTY) == 452, "device property size");
static_assert(offsetof(BT_DEVICE_PROPERTY, name) == 18, "layout");
static_assert(offsetof(BT_DEVICE_PROPERTY, class_of_device) == 84, "layout");
static_assert(offsetof(BT_DEVICE_PROPERTY, alias) == 88, "layout");
static_assert(offsetof(BT_DEVICE_PROPERTY, vendor) == 152, "layout");
static_assert(offsetof(BT_DEVICE_PROPERTY, version) == 158, "layout");
static_assert(offsetof(BT_DEVICE_PROPERTY, paired) == 160, "layout");
static_assert(offsetof(BT_DEVICE_PROPERTY, connected) == 172, "layout");
static_assert(sizeof(BT_MSG) == 460, "event size");
static_assert(offsetof(BT_MSG, event) == 4, "layout");
static_assert(offsetof(BT_MSG, payload) == 8, "layout");

// The adapter's own property.
struct BT_ADAPTER_PROPERTY {
    char address[18];
    char name[248];
};

// Runs on the stack's thread with an event and a word the stack does not
// define.
typedef void (*BT_EVENT_CALLBACK)(BT_MSG* msg, int data);

// The registration record: the callback and two settings of the stack
// library, passed through unchanged.
struct BT_INIT_CONFIG {
    BT_EVENT_CALLBACK callback;
    int setting1;
    int setting2;
};
static_assert(sizeof(void*) != 4 || sizeof(BT_INIT_CONFIG) == 12, "registration record size");

// 0 on success unless stated otherwise.
int bt_init(const BT_INIT_CONFIG* config);
// The adapter, or 0 when there is none.
BT_INSTANCE bt_create_singleton(int flags);
int bt_power(BT_INSTANCE bt, int on);
int bt_destroy(BT_INSTANCE bt);
// 1 on success.
int bt_set_name(BT_INSTANCE bt, const char* name);
int bt_get_property(BT_INSTANCE bt, BT_ADAPTER_PROPERTY* property);
int bt_scan_device(BT_INSTANCE bt);
int bt_scan_device_stop(BT_INSTANCE bt);
// The device's class (BT_DEVICE_TYPE); 0 for an unknown device.
int bt_dev_get_type(BT_INSTANCE bt, const char* mac);
int bt_remove_device(BT_INSTANCE bt, const char* mac);
int bt_answer_authorize(BT_INSTANCE bt, int accept);
// Walks the device database: cursor 0 first, then the previous next; next 0
// after the last device (and for an empty database, with nothing read).
int bt_iterate_devices(BT_INSTANCE bt, uint32_t cursor, uint32_t* next, BT_DEVICE_PROPERTY* property);
int bt_dev_get_property(BT_INSTANCE bt, const char* mac, BT_DEVICE_PROPERTY* property);

// Service classes a device may offer (bt_dev_search_service answers 1 when
// it does) and the profiles set with them.
enum BT_SERVICE_CLASS { BT_HEADSET_SVCLASS_ID = 0x1108, BT_HANDSFREE_SVCLASS_ID = 0x111E };

// Pairing: started by the phone, answered with a PIN or a confirmation. The
// outcome arrives as events (BT_REQ_PIN, BT_DEV_PAIR_CHANGED, BT_PAIR_CANCEL).
int bt_create_paired_device(BT_INSTANCE bt, const char* mac);
int bt_answer_pin(BT_INSTANCE bt, const char* pin);
int bt_answer_confirmation(BT_INSTANCE bt, int accept);
// 1 when the device offers the service class.
int bt_dev_search_service(BT_INSTANCE bt, const char* mac, int service);
// Non-zero when the profile is set for the device.
int bt_dev_is_set_profile(BT_INSTANCE bt, const char* mac, int profile);
int bt_dev_set_profile(BT_INSTANCE bt, const char* mac, int profile);
int bt_dev_unset_profile(BT_INSTANCE bt, const char* mac, int profile);

// The headset profile acts on the device whose profile is set; its
// connection arrives as BT_PF_HS_CONNECTED and BT_PF_HS_DISCONNECTED.
struct BT_PF_HS_PROPERTY {
    int32_t connected;
    int32_t speaker_gain;
    int32_t mic_gain;
};
int bt_pf_hs_connect();
int bt_pf_hs_disconnect();
int bt_pf_hs_get_property(BT_PF_HS_PROPERTY* property);
// 1 rings the headset in band, 0 stops it.
int bt_pf_hs_ring(int on);
int bt_pf_hs_call_in(const char* number);
int bt_pf_hs_call_out(const char* number);
int bt_pf_hs_call_ans();
int bt_pf_hs_call_end();
