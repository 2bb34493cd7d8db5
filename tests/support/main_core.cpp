#include <QCoreApplication>
#include <gtest/gtest.h>

// The test programs of the layers below the windows run with a plain application object: they
// link no widgets, and what they test must not need any.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
