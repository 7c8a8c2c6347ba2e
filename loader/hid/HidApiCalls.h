#pragma once
// The hidapi functions the hidapi backend calls, in one table, so that a test can put a stand-in
// in their place and check what goes over the wire without a device.
#include <hidapi.h>

struct HidApiCalls {
    int (*init)();
    hid_device_info *(*enumerate)(unsigned short vendorId, unsigned short productId);
    void (*free_enumeration)(hid_device_info *devices);
    hid_device *(*open_path)(const char *path);
    int (*write)(hid_device *device, const unsigned char *data, size_t length);
    int (*read_timeout)(hid_device *device, unsigned char *data, size_t length, int milliseconds);
    void (*close)(hid_device *device);
};

// The calls in use: hidapi's own unless a test replaced them (before any controller exists).
HidApiCalls &HidApi();
