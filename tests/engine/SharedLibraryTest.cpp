// Loading a library on first use: what is found is callable, what is not says what is missing.
#include "engine/SharedLibrary.h"

#include <gtest/gtest.h>

using engine::SharedLibrary;

TEST(SharedLibraryTest, BindsWhatTheLibraryHasAndNamesWhatIsMissing) {
    SharedLibrary math("libm.so.6");
    ASSERT_TRUE(math.Loaded()) << math.Error();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(math.Bind(cosine, "cos")) << math.Error();
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    // Starting from null means the check after the failed Bind shows that it left no address
    // behind.
    void (*none)() = nullptr;
    EXPECT_FALSE(math.Bind(none, "spiresiege_no_such_call"));
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(math.Error().find("libm.so.6 has no spiresiege_no_such_call"), std::string::npos) << math.Error();

    SharedLibrary missing("libspiresiege-no-such-library.so.0");
    EXPECT_FALSE(missing.Loaded());
    EXPECT_NE(missing.Error().find("libspiresiege-no-such-library.so.0 could not be loaded"), std::string::npos)
        << missing.Error();
    // Here cosine still holds the address bound from libm, so the null check below shows that a
    // failed Bind clears the pointer instead of leaving an old one callable.
    EXPECT_FALSE(missing.Bind(cosine, "cos"));
    EXPECT_EQ(cosine, nullptr);
}
