/*
 * Starts and stops the static state of the document classes, and fills the tables through which
 * states and document nodes are created by name. Start-up sets up the base classes and the XML
 * library, then creates each registry before anything is registered in it. Shut-down releases the
 * registries before the base classes they build on.
 */
#include "Framework/Document/Source/DocumentTypesInit.h"

#include "Framework/Document/Source/DocumentByteBag.h"
#include "Framework/Document/Source/DocumentList.h"
#include "Framework/Document/Source/DocumentNode.h"
#include "Framework/Document/Source/DocumentTranslator.h"
#include "Framework/Document/Source/Observable.h"
#include "Framework/Document/Source/ObservableList.h"
#include "Framework/Document/Source/ObservableState.h"
#include "Framework/Document/Source/Observer.h"
#include "Framework/Document/Source/Serializable.h"
#include "Framework/Document/Source/UndoChain.h"
#include "Framework/Document/Source/XmlDocument.h"

#include <typeinfo>

namespace
{
  // Registered under the name that gTypeName gives for its objects, so that
  // the undo chain finds the class again by the name it wrote.
  template <class TState>
  void SRegisterStateClass()
  {
    // The text of typeid(...).name() differs between compilers, so it is converted to a class name
    // before it is used as the key.
    TRestorableState::SRegisterClass(
      gClassNameFromTypeInfoName(typeid(TState).name()), &TState::SCreate);
  }
}

void DocumentTypesInit()
{
  TObservable::SInit();
  TSerializable::SInit();
  TSerializableListBase::SInit();
  TObservable::SInit();
  TObserver::SInit();

  gInitXmlLibrary();

  TDocumentNode::SInit();
  // The registry starts empty. Translators must be registered after this call, because SRegister
  // drops them while no registry exists.
  TDocumentTranslator::SCreateRegistry();
  TDocumentNode::SCreateClassRegistry();

  TRestorableState::SCreateRegistry();
  SRegisterStateClass<TObservableState>();
  SRegisterStateClass<TObservableListState>();
  SRegisterStateClass<TObservableListElementsSwappedState>();
  SRegisterStateClass<TDocumentListState>();
  SRegisterStateClass<TDocumentListElementsSwappedState>();
  SRegisterStateClass<TDocumentByteBagState>();

  TDocumentNode::SRegisterClass(TString("TDocumentByteBag"), &TDocumentByteBag::SCreate);
  TDocumentNode::SRegisterClass(TString("TDocumentList<TDocumentByteBag>"),
    &TDocumentList<TDocumentByteBag>::SCreate);
}

void DocumentTypesExit()
{
  TDocumentNode::SDestroyClassRegistry();
  TRestorableState::SDestroyRegistry();
  TDocumentNode::SExit();
  // From here on SFind returns null. A later start-up begins with an empty registry, so the
  // translators must be registered again.
  TDocumentTranslator::SDestroyRegistry();
  gExitXmlLibrary();
  TObserver::SExit();
  TObservable::SExit();
  TSerializableListBase::SExit();
  TSerializable::SExit();
  TObservable::SExit();
}
