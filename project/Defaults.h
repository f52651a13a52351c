#pragma once
#include <QString>

// The cloud server address the three address edits start with.
inline constexpr const char *DefaultCloudServerAddress = "192.168.1.100";

// Placeholder texts the password and device-key edits start with; they stand for a secret the user
// types in, and are shown masked.
inline constexpr const char *DefaultMqttPassword = "password";
inline constexpr const char *DefaultDeviceKey = "password";
