// The server components on their own: connecting, event subscriptions and
// their refusals, letting go, binding by ConnectTo.

#include "oleserver/excel_application.h"
#include "platform/com/activation.h"
#include "platform/com/class_factory.h"
#include "platform/typelib/excel_library.h"
#include "scenario_fixture.h"
#include "word/program_folder.h"

namespace scenariostest {
namespace {

using Subscriptions = std::vector<std::string>;
using ComponentTest = RecordingWordTest;

TEST_F(ComponentTest, StartsDisconnectedWithoutAutomaticConnectOrQuit) {
    // The list type is spelled out because the two components have different classes, and a plain
    // braced list of their addresses would have no common type.
    for (const oleserver::OleServer* component :
         std::initializer_list<const oleserver::OleServer*>{&WordApplication1, &WordDocument1}) {
        EXPECT_FALSE(component->isConnected());
        EXPECT_FALSE(component->AutoConnect());
        EXPECT_FALSE(component->AutoQuit());
        EXPECT_EQ(component->ConnectKind(), oleserver::ckRunningOrNew);
    }
    // Reading the settings must not connect: no Word has been made by the end.
    EXPECT_EQ(factoryCreations, 0);
}

TEST_F(ComponentTest, ConnectSubscribesOnceAndDisconnectEndsTheSubscription) {
    WordApplication1.Connect();
    // The second Connect has to do nothing, or the factory count and the subscription list would
    // both show two.
    WordApplication1.Connect();
    EXPECT_EQ(factoryCreations, 1);
    EXPECT_TRUE(WordApplication1.isConnected());
    EXPECT_EQ(state->subscriptions, Subscriptions{"Advise _Application"});

    WordApplication1.Disconnect();
    WordApplication1.Disconnect();
    EXPECT_FALSE(WordApplication1.isConnected());
    EXPECT_EQ(state->subscriptions, (Subscriptions{"Advise _Application", "Unadvise _Application"}));
    EXPECT_TRUE(state->journal.empty()) << "letting go asks Word for nothing, not even to quit";
    // The component held the last references, so letting go ends every recording object.
    EXPECT_EQ(state->liveObjects, 0);
}

TEST_F(ComponentTest, RefusedSubscriptionsAreIgnored) {
    // A refused connection point is no error for Connect. As nothing was subscribed, Disconnect
    // has nothing to end and records no Unadvise.
    state->refuseConnectionPoints = true;
    WordApplication1.Connect();
    EXPECT_TRUE(WordApplication1.isConnected());
    EXPECT_TRUE(state->subscriptions.empty());
    WordApplication1.Disconnect();
    EXPECT_TRUE(state->subscriptions.empty());
}

TEST_F(ComponentTest, CreationFailureLeavesTheComponentEmptyAndTheNextConnectTriesAgain) {
    // Without the registered class the creation fails. The error reaches the caller, and the
    // component must keep nothing of the failed attempt that would stop the later Connect.
    revokeWord();
    EXPECT_EQ(errorOf([&] { WordApplication1.Connect(); }), "Class not registered");
    EXPECT_FALSE(WordApplication1.isConnected());
    registerWord();
    WordApplication1.Connect();
    EXPECT_TRUE(WordApplication1.isConnected());
}

TEST_F(ComponentTest, AttachedDocumentHoldsOnlyWhatConnectToGives) {
    WordDocument1.setConnectKind(oleserver::ckAttachToInterface);
    // With this kind, Connect neither makes nor looks for a server, so the component stays empty
    // and asking for its interface raises an error.
    WordDocument1.Connect();
    EXPECT_FALSE(WordDocument1.isConnected());
    EXPECT_EQ(errorOf([&] { WordDocument1.defaultInterface(); }), "Invalid pointer");

    auto document = com::makeObject<RecordingWord>(state, typelib::word::document, "_Document");
    WordDocument1.ConnectTo(com::ComPtr<com::IDispatch>(document));
    EXPECT_EQ(WordDocument1.defaultInterface().get(), static_cast<com::IDispatch*>(document.get()));
    // Binding to the very same object is not cut short: the old subscription ends before the new
    // one begins.
    WordDocument1.ConnectTo(com::ComPtr<com::IDispatch>(document));
    EXPECT_EQ(state->subscriptions,
              (Subscriptions{"Advise _Document", "Unadvise _Document", "Advise _Document"}));
    EXPECT_EQ(factoryCreations, 0);
}

TEST_F(ComponentTest, DestructionDisconnects) {
    {
        // A component local to the block is used so that its destructor runs before the checks.
        oleserver::WordApplication component;
        component.Connect();
    }
    EXPECT_EQ(state->subscriptions, (Subscriptions{"Advise _Application", "Unadvise _Application"}));
    EXPECT_EQ(state->liveObjects, 0);
}

TEST_F(ComponentTest, DisconnectNeverFailsWhenTheServerIsGone) {
    WordApplication1.Connect();
    // Set only after connecting, so that a subscription exists to be ended. The attempt is still
    // made and recorded, but its failure does not come out of Disconnect.
    state->gone = true;
    WordApplication1.Disconnect();
    EXPECT_FALSE(WordApplication1.isConnected());
    EXPECT_EQ(state->subscriptions.back(), "Unadvise _Application");
}

TEST_F(ComponentTest, ExcelApplicationHoldsExcelsApplicationInterfaceAndLetsGoWithoutQuitting) {
    std::uint32_t cookie = 0;
    // A recording object that answers Excel's application interface is registered under Excel's
    // class, so the component gets it by ordinary activation.
    auto factory = com::makeClassFactory([this] {
        return com::ComPtr<com::IUnknown>(static_cast<com::IDispatch*>(
            com::makeObject<RecordingWord>(state, typelib::excel::application, "_Application").get()));
    });
    ASSERT_TRUE(
        com::succeeded(com::CoRegisterClassObject(typelib::excel::applicationClass, factory.get(), &cookie)));
    {
        oleserver::ExcelApplication XLApp;
        EXPECT_FALSE(XLApp.AutoQuit());
        // Connect is not called here; asking for the interface connects the component on first
        // use. The reference kept in held outlives the Disconnect below.
        auto held = XLApp.defaultInterface();
        auto* object = dynamic_cast<RecordingWord*>(held.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->name(), "_Application");
        XLApp.Disconnect();
        EXPECT_FALSE(XLApp.isConnected());
    }
    com::CoRevokeClassObject(cookie);
    // Checked after both Disconnect and the destructor have run, so neither of them may have
    // called Quit.
    EXPECT_TRUE(state->journal.empty()) << "no Quit";
}

TEST(ProgramFolderTest, IsTheExecutablesFolderWithItsSeparator) {
    const std::string folder = word::ProgramFolder();
    EXPECT_EQ(folder, testProgramFolder());
    // An assertion, because back() on an empty string is undefined.
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Finding the test program itself in the folder proves the path is the right one, not merely
    // well formed.
    EXPECT_TRUE(std::filesystem::exists(folder + "scenarios_word_tests"));
}

} // namespace
} // namespace scenariostest
