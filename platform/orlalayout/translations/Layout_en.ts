<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Widget</name>
    <message>
        <source>Window</source>
        <translation>Window</translation>
    </message>
    <message>
        <source>RecoveryLayout</source>
        <translation>Restore the default layout</translation>
    </message>
    <message>
        <source>LayoutSave</source>
        <translation>Save layout</translation>
    </message>
    <message>
        <source>LayoutManager</source>
        <translation>Manage layouts</translation>
    </message>
    <message>
        <source>LayoutName</source>
        <translation>Layout name</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>LayoutLoadFailed</source>
        <translation>The layout cannot be loaded; the current layout stays.</translation>
    </message>
    <message>
        <source>LayoutDeleteFailed</source>
        <translation>The layout cannot be deleted.</translation>
    </message>
    <message>
        <source>orla.resourcewidget</source>
        <translation>Resources</translation>
    </message>
    <message>
        <source>orla.outputwidget</source>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>orla.previewwidget</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>orla.programwidget</source>
        <translation>Programs</translation>
    </message>
    <message>
        <source>orla.timecodewidget</source>
        <translation>Timecode</translation>
    </message>
    <message>
        <source>orla.propertycontainer</source>
        <translation>Properties</translation>
    </message>
</context>
</TS>
