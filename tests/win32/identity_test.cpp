#include <gtest/gtest.h>

#include <string>

#include "platform/win32/win32_identity.h"

namespace trelvo::win32::test {
namespace {

TEST(AppIdentity, IsTheStudiosCrosshairOne) {
    EXPECT_EQ(std::wstring(app_user_model_id), L"pellumarstudios.crosshair.1.0");
}

TEST(AppIdentity, IsAcceptedByTheSystem) {
    EXPECT_TRUE(set_app_identity(app_user_model_id));
    // Wine 8 does not report it back; Windows does.
    if (const auto id = app_identity()) {
        EXPECT_EQ(*id, app_user_model_id);
    }
}

}  // namespace
}  // namespace trelvo::win32::test
