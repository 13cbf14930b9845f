// Direct manipulation (drag and drop) between windows of our desktop, and
// files dropped onto our window from the Linux desktop.
//
// The source fills a DRAGINFO (DrgAllocDraginfo, DrgSetDragitem, string
// handles for the type, rendering mechanism and names) and calls DrgDrag,
// which runs a modal loop on the calling thread: each window under the
// pointer gets DM_DRAGOVER (mp1 the DRAGINFO, mp2 the pointer position) and
// answers MRFROM2SHORT(indicator DOR_*, operation DO_*); leaving it gives
// DM_DRAGLEAVE; releasing the terminating button over a window that last
// answered DOR_DROP gives it DM_DROP. Esc cancels.
//
// A DRAGINFO is shared by source and targets: each DrgAccessDraginfo adds a
// use and each DrgFreeDraginfo takes one away; the last free releases it.
// The allocation itself is the source's use.
//
// Files dropped from the Linux desktop arrive as a drop of one item per
// file with the rendering mechanism "<DRM_OS2FILE,DRF_UNKNOWN>", the
// directory as container name ("C:\dir\") and the file name as source
// name; their source window answers DM_ENDCONVERSATION and goes away.
#pragma once
#include "os2/pmwin.h"
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef ULONG HSTR;

// Drag messages.
#define WM_DRAGFIRST 0x0310
#define WM_DRAGLAST 0x032f
#define DM_DROP 0x032f
#define DM_DRAGOVER 0x032e
#define DM_DRAGLEAVE 0x032d
#define DM_DROPHELP 0x032c
#define DM_ENDCONVERSATION 0x032b
#define DM_PRINT 0x032a
#define DM_RENDER 0x0329
#define DM_RENDERCOMPLETE 0x0328
#define DM_RENDERPREPARE 0x0327
#define DM_DRAGFILECOMPLETE 0x0326
#define DM_EMPHASIZETARGET 0x0325
#define DM_DRAGERROR 0x0324
#define DM_FILERENDERED 0x0323
#define DM_RENDERFILE 0x0322
#define DM_DRAGOVERNOTIFY 0x0321
#define DM_PRINTOBJECT 0x0320
#define DM_DISCARDOBJECT 0x031f

// DM_DRAGOVER answers: the indicator.
#define DOR_NODROP 0x0000
#define DOR_DROP 0x0001
#define DOR_NODROPOP 0x0002
#define DOR_NEVERDROP 0x0003

// Operations (DRAGINFO.usOperation, DM_DRAGOVER answers).
#define DO_LINK 0x0018
#define DO_COPY 0x0010
#define DO_MOVE 0x0020
#define DO_CREATE 0x0040
#define DO_DEFAULT 0xbffe
#define DO_UNKNOWN 0xbfff

// Supported operations of an item (DRAGITEM.fsSupportedOps).
#define DO_COPYABLE 0x0001
#define DO_MOVEABLE 0x0002
#define DO_LINKABLE 0x0004

// Item control flags (DRAGITEM.fsControl).
#define DC_OPEN 0x0001
#define DC_REF 0x0002
#define DC_GROUP 0x0004
#define DC_CONTAINER 0x0008
#define DC_PREPARE 0x0010
#define DC_REMOVEABLEMEDIA 0x0020

// DM_ENDCONVERSATION mp2.
#define DMFL_TARGETSUCCESSFUL 0x0001
#define DMFL_TARGETFAIL 0x0002

// DrgDrag's terminating key: the system's drag button (button 2).
#define VK_ENDDRAG 0x3a

// DRAGIMAGE.fl
#define DRG_ICON 0x0001
#define DRG_BITMAP 0x0002
#define DRG_POLYGON 0x0004
#define DRG_STRETCH 0x0008
#define DRG_TRANSPARENT 0x0010
#define DRG_CLOSED 0x0020

// Standard type and rendering texts.
#define DRT_TEXT "Plain Text"
#define DRT_UNKNOWN "UNKNOWN"
#define DRM_OS2FILE "DRM_OS2FILE"
#define DRF_TEXT "DRF_TEXT"
#define DRF_UNKNOWN "DRF_UNKNOWN"

// One dragged object.
typedef struct _DRAGITEM {
    HWND hwndItem;           // window that represents the item (gets DM_ENDCONVERSATION)
    ULONG ulItemID;          // the source's own id of the item
    HSTR hstrType;           // "Plain Text", ... (several joined by ",")
    HSTR hstrRMF;            // rendering mechanisms and formats, "<DRM_OS2FILE,DRF_TEXT>"
    HSTR hstrContainerName;  // directory of a file, ending in "\"
    HSTR hstrSourceName;     // file name
    HSTR hstrTargetName;     // suggested name at the target
    SHORT cxOffset;          // image offset from the pointer
    SHORT cyOffset;
    USHORT fsControl;        // DC_*
    USHORT fsSupportedOps;   // DO_COPYABLE | DO_MOVEABLE | DO_LINKABLE
} DRAGITEM, *PDRAGITEM;

// The drag operation, followed in memory by cditem DRAGITEMs.
typedef struct _DRAGINFO {
    ULONG cbDraginfo;    // size of this header and the items
    USHORT cbDragitem;   // size of one DRAGITEM
    USHORT usOperation;  // DO_*: set from the modifier keys while dragging
    HWND hwndSource;     // window that began the drag
    SHORT xDrop;         // pointer position on the desktop
    SHORT yDrop;
    USHORT cditem;       // number of items
    USHORT usReserved;
} DRAGINFO, *PDRAGINFO;

// What is drawn under the pointer while dragging.
typedef struct _DRAGIMAGE {
    USHORT cb;
    USHORT cptl;
    LHANDLE hImage;
    SIZEL sizlStretch;
    ULONG fl;
    SHORT cxOffset;
    SHORT cyOffset;
} DRAGIMAGE, *PDRAGIMAGE;

// A rendering conversation between target and source (DM_RENDER ...).
typedef struct _DRAGTRANSFER {
    ULONG cb;
    HWND hwndClient;
    PDRAGITEM pditem;
    HSTR hstrSelectedRMF;
    HSTR hstrRenderToName;
    ULONG ulTargetInfo;
    USHORT usOperation;
    USHORT fsReply;
} DRAGTRANSFER, *PDRAGTRANSFER;

// DRAGINFO with cditem items zeroed, one use (the source's); NULL on failure.
PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem);
// Adds a use of a DRAGINFO (a target's); FALSE for an unknown pointer.
BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo);
// Takes a use away; the last releases it. FALSE for an unknown pointer.
BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo);
// The i-th item (0-based), or NULL.
PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG i);
ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo);
// Copies an item into / out of a DRAGINFO; FALSE for a bad index or size.
BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem);
BOOL APIENTRY DrgQueryDragitem(PDRAGINFO pdinfo, ULONG cbBuffer, PDRAGITEM pditem, ULONG iItem);

// String handles: a copy of the text under a new handle (0 on failure).
HSTR APIENTRY DrgAddStrHandle(PCSZ psz);
BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr);
// Deletes the handles of every item's texts.
BOOL APIENTRY DrgDeleteDraginfoStrHandles(PDRAGINFO pdinfo);
// Copies the text with its NUL, cut to cbBuffer; the length copied, 0 for a bad handle.
ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer);
ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr);

// TRUE when the item offers the mechanism and format (NULL matches any).
BOOL APIENTRY DrgVerifyRMF(PDRAGITEM pditem, PCSZ pszMech, PCSZ pszFmt);
// TRUE when one of the item's types is pszType.
BOOL APIENTRY DrgVerifyType(PDRAGITEM pditem, PCSZ pszType);
BOOL APIENTRY DrgVerifyTrueType(PDRAGITEM pditem, PCSZ pszType);
BOOL APIENTRY DrgVerifyNativeRMF(PDRAGITEM pditem, PCSZ pszRMF);

// Runs the drag; answers the window that took the drop, or NULLHANDLE.
HWND APIENTRY DrgDrag(HWND hwndSource, PDRAGINFO pdinfo, PDRAGIMAGE pdimg, ULONG cdimg, LONG vkTerminate,
                      PVOID pRsvd);
// A presentation space for drawing target emphasis during a drag.
HPS APIENTRY DrgGetPS(HWND hwnd);
BOOL APIENTRY DrgReleasePS(HPS hps);
// Sends a rendering message to the other side of a conversation.
MRESULT APIENTRY DrgSendTransferMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
BOOL APIENTRY DrgPostTransferMsg(HWND hwnd, ULONG msg, PDRAGTRANSFER pdxfer, ULONG fl, ULONG ulRsvd, BOOL fRetry);
PDRAGTRANSFER APIENTRY DrgAllocDragtransfer(ULONG cdxfer);
BOOL APIENTRY DrgFreeDragtransfer(PDRAGTRANSFER pdxfer);

#ifdef __cplusplus
}
#endif
